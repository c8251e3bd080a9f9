#pragma once

// Lists of objects. A link counts its next link and its object but not its
// previous link, so a list makes no reference cycle.

#include "object.h"

namespace platform {

class TLink final : public Object {
 public:
  Ref<Object> Value() const { return value_; }

  static int New(Object* self);
  static int Delete(Object* self);

 private:
  friend class TList;
  friend class TListEnum;
  // Drops a chain of links iteratively (see list.cpp).
  static void ReleaseChain(Ref<TLink>& head);
  Ref<Object> value_;
  Ref<TLink> next_;
  TLink* prev_ = nullptr;
};

class TListEnum final : public Object {
 public:
  // TListEnum.HasNext: non-zero while an object remains.
  int HasNext() const;
  // TListEnum.NextObject: the next object; the enumerator moves on by one.
  Ref<Object> NextObject();

  static int New(Object* self);
  static int Delete(Object* self);

 private:
  friend class TList;
  Ref<TLink> link_;
};

class TList final : public Object {
 public:
  // TList.AddLast: appends `value` after all earlier objects; gives its link.
  Ref<TLink> AddLast(const Ref<Object>& value);
  // TList.ObjectEnumerator: an enumerator standing at the first object.
  Ref<TListEnum> ObjectEnumerator() const;
  int Count() const { return count_; }

  static int New(Object* self);
  static int Delete(Object* self);

 private:
  Ref<TLink> first_;
  TLink* last_ = nullptr;
  int count_ = 0;
};

extern const ClassRecord TListClass;
extern const ClassRecord TLinkClass;
extern const ClassRecord TListEnumClass;

// Registers TList, TLink and TListEnum.
void StartListModule();

}  // namespace platform
