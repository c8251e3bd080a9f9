#include "platform/list.h"

namespace platform {

namespace {

constexpr TypeDescription kTListType{"TList", nullptr, 0};
constexpr TypeDescription kTLinkType{"TLink", nullptr, 0};
constexpr TypeDescription kTListEnumType{"TListEnum", nullptr, 0};

}  // namespace

constinit const ClassRecord TLinkClass = ObjectSubclassRecord(&kTLinkType, sizeof(TLink), TLink::New, TLink::Delete);
constinit const ClassRecord TListEnumClass =
    ObjectSubclassRecord(&kTListEnumType, sizeof(TListEnum), TListEnum::New, TListEnum::Delete);
constinit const ClassRecord TListClass = ObjectSubclassRecord(&kTListType, sizeof(TList), TList::New, TList::Delete);

// Drops a chain of links one at a time. Letting each link release the next
// from its own Delete would recurse once per link and could overflow the
// stack on a long list. A link that someone else still holds (an enumerator,
// a kept link) ends the walk and keeps the rest of its chain.
void TLink::ReleaseChain(Ref<TLink>& head) {
  Ref<TLink> link = std::move(head);
  while (!link.IsNull() && link.object()->refs == 1) {
    Ref<TLink> next = std::move(link->next_);
    if (!next.IsNull()) next->prev_ = nullptr;
    link = std::move(next);  // frees the link, whose next is already taken
  }
}

int TLink::New(Object* self) { return NewInstance<TLink>(self, TLinkClass); }

int TLink::Delete(Object* self) {
  auto* link = static_cast<TLink*>(self);
  if (!link->next_.IsNull()) link->next_->prev_ = nullptr;
  ReleaseChain(link->next_);
  return DeleteInstance<TLink>(self);
}

int TListEnum::New(Object* self) { return NewInstance<TListEnum>(self, TListEnumClass); }

int TListEnum::Delete(Object* self) { return DeleteInstance<TListEnum>(self); }

int TListEnum::HasNext() const { return link_.IsNull() ? 0 : 1; }

Ref<Object> TListEnum::NextObject() {
  TLink& link = *link_;
  Ref<Object> value = link.value_;
  link_ = link.next_;
  return value;
}

int TList::New(Object* self) { return NewInstance<TList>(self, TListClass); }

int TList::Delete(Object* self) {
  auto* list = static_cast<TList*>(self);
  list->last_ = nullptr;
  TLink::ReleaseChain(list->first_);
  return DeleteInstance<TList>(self);
}

Ref<TLink> TList::AddLast(const Ref<Object>& value) {
  Ref<TLink> link = NewObject<TLink>(TLinkClass);
  link->value_ = value;
  link->prev_ = last_;
  if (last_) {
    last_->next_ = link;
  } else {
    first_ = link;
  }
  last_ = link.get();
  ++count_;
  return link;
}

Ref<TListEnum> TList::ObjectEnumerator() const {
  Ref<TListEnum> e = NewObject<TListEnum>(TListEnumClass);
  e->link_ = first_;
  return e;
}

void StartListModule() {
  static bool started = false;
  if (started) return;
  started = true;
  for (const ClassRecord* cls : {&TListClass, &TLinkClass, &TListEnumClass}) RegisterType(cls);
}

}  // namespace platform
