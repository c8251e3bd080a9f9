/*
 * Implements the object model's runtime: the Null object, making and freeing instances through
 * their class records, downcasts along the super chain, and a registry of classes by name.
 * NewObject zeroes the memory and runs the class's New. The last Release calls the record's free
 * function, normally FreeObject, which runs Delete and then returns the memory.
 */
#include "platform/object.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/runtime.h"

namespace platform {

namespace {

constexpr TypeDescription kObjectType{"Object", nullptr, 0};

// While its Delete runs, an instance counts as static: a Ref made to it from
// inside Delete must not bring the count back to zero and free it twice.
constexpr std::int32_t kDying = -0x40000000;

struct TypeRegistry {
  std::mutex mutex;
  std::map<std::string, const ClassRecord*, std::less<>> by_name;
};

// A function-local static, so the registry exists before the first RegisterType, whatever order
// statics are set up in.
TypeRegistry& Types() {
  static TypeRegistry registry;
  return registry;
}

Ref<String> (*make_string)(std::string_view utf8) = nullptr;

}  // namespace

constinit const ClassRecord ObjectClass{
    nullptr,        FreeObject,       &kObjectType,    sizeof(Object),      Object::New,
    Object::Delete, Object::ToString, Object::Compare, Object::SendMessage, {nullptr, nullptr, nullptr}};

namespace {
// Its count of -1 makes Retain and Release leave it alone, so no Ref ever frees it.
constinit Object null_object{&ObjectClass, -1};
}  // namespace

Object* NullObject() { return &null_object; }

int Object::New(Object* self) {
  self->clas = &ObjectClass;
  return 0;
}

int Object::Delete(Object* self) {
  self->clas = nullptr;
  return 0;
}

Ref<String> Object::ToString(Object* self) {
  if (make_string == nullptr) return nullptr;
  // Delete clears the class, so an instance being deleted is named "Object".
  const TypeDescription* type = self->clas ? self->clas->type : nullptr;
  return make_string(type && type->name ? type->name : "Object");
}

int Object::Compare(Object* self, Object* other) {
  if (self == other) return 0;
  return self < other ? -1 : 1;
}

Object* Object::SendMessage(Object*, Object*, Object*) { return NullObject(); }

void FreeObject(Object* self) {
  // Delete changes the class, so read nothing from it afterwards.
  const ClassRecord* cls = self->clas;
  // From here Retain and Release skip this instance, because both act only on a count of zero or
  // more.
  self->refs = kDying;
  cls->Delete(self);
  ::operator delete(static_cast<void*>(self));
}

Object* NewObject(const ClassRecord* cls) {
  if (cls == nullptr) ThrowNullObjectError();
  // A record that gives a size below the header's still gets room for the class pointer and count.
  const std::size_t size = std::max(cls->instance_size, sizeof(Object));
  void* memory = ::operator new(size);
  std::memset(memory, 0, size);
  Object* self = static_cast<Object*>(memory);
  self->clas = cls;
  // Count 0: the Ref that NewObject<T> wraps it in raises it to 1.
  self->refs = 0;
  try {
    cls->New(self);
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
  // A class's New first runs Object.New, which sets ObjectClass, so the class is set to `cls` once
  // New has finished.
  self->clas = cls;
  return self;
}

Object* DowncastObject(Object* o, const ClassRecord* cls) {
  if (IsNull(o) || cls == nullptr) return NullObject();
  // A TLink, for example, matches TLinkClass and then ObjectClass before the chain ends at
  // nullptr.
  for (const ClassRecord* c = o->clas; c != nullptr; c = c->super) {
    if (c == cls) return o;
  }
  return NullObject();
}

int RegisterType(const ClassRecord* cls) {
  if (cls == nullptr || cls->type == nullptr || cls->type->name == nullptr) return 0;
  TypeRegistry& types = Types();
  std::lock_guard lock(types.mutex);
  // The first class registered under a name keeps it; a later one with the same name gives 0.
  return types.by_name.try_emplace(cls->type->name, cls).second ? 1 : 0;
}

const ClassRecord* FindType(const char* name) {
  if (name == nullptr) return nullptr;
  TypeRegistry& types = Types();
  std::lock_guard lock(types.mutex);
  auto found = types.by_name.find(std::string_view(name));
  return found == types.by_name.end() ? nullptr : found->second;
}

void SetStringMaker(Ref<String> (*make)(std::string_view utf8)) { make_string = make; }

void ThrowNullObjectError() { throw RuntimeError("Attempt to access field or method of Null object"); }

void StartObjectModule() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterType(&ObjectClass);
}

}  // namespace platform
