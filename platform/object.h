#pragma once

// The object model: every platform and program object starts with a pointer to
// its class record and a 32-bit reference count. References are counted by
// Ref<T>; an object is freed through its class's free function when its last
// reference goes. A negative count marks a static object (the Null object,
// string literals) that is never counted or freed.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

struct Object;
class String;
template <class T>
class Ref;

enum class MemberKind { Field, Method, Function };

// One member of a class, as the runtime describes it: a field with its byte
// offset in the instance, or an operation with its byte offset in the class record.
struct TypeMember {
  MemberKind kind;
  const char* name;
  const char* tag;  // "i", "f", "()i", "(i,i):TZidur", ...
  std::size_t place;
};

struct TypeDescription {
  const char* name;
  const TypeMember* members;
  std::size_t member_count;
};

// A class record. A class with operations of its own declares a struct whose
// first member is a ClassRecord and whose later members are those operations,
// in declaration order.
struct ClassRecord {
  const ClassRecord* super;
  void (*free)(Object* self);
  const TypeDescription* type;
  std::size_t instance_size;
  int (*New)(Object* self);
  int (*Delete)(Object* self);
  Ref<String> (*ToString)(Object* self);
  int (*Compare)(Object* self, Object* other);
  Object* (*SendMessage)(Object* self, Object* message, Object* context);  // answers the Null object
  void* reserved[3];
};

struct Object {
  const ClassRecord* clas;
  std::int32_t refs;

  // Object.New: makes the instance a plain Object. A class's New runs it first.
  static int New(Object* self);
  // Object.Delete: clears the instance's class. A class's Delete runs it last.
  static int Delete(Object* self);
  // Object.ToString: the name of the object's class (SetStringMaker).
  static Ref<String> ToString(Object* self);
  static int Compare(Object* self, Object* other);
  static Object* SendMessage(Object* self, Object* message, Object* context);
};

extern const ClassRecord ObjectClass;

// The one shared Null object, which stands for the absence of an object.
Object* NullObject();
inline bool IsNull(const Object* o) { return o == nullptr || o == NullObject(); }

// The runtime's standard free function: runs the class's Delete, then returns the memory.
void FreeObject(Object* self);

// Allocates a zeroed instance of `cls` (count 0) and runs its New.
Object* NewObject(const ClassRecord* cls);

// `o` when its class is `cls` or derives from it, else the Null object.
Object* DowncastObject(Object* o, const ClassRecord* cls);

// Makes a class known to the runtime. Gives 1, or 0 when it was already known.
int RegisterType(const ClassRecord* cls);
// The class registered under `name`, or nullptr.
const ClassRecord* FindType(const char* name);

// How Object.ToString makes its text. Strings are made above the object
// model, so the text module hands this over when it starts; until then
// Object.ToString gives the Null object.
void SetStringMaker(Ref<String> (*make)(std::string_view utf8));

// Registers Object.
void StartObjectModule();

inline void Retain(Object* o) {
  if (o->refs >= 0) ++o->refs;
}
inline void Release(Object* o) {
  if (o->refs >= 0 && --o->refs == 0) o->clas->free(o);
}

// A counted reference. It never holds nullptr: an empty Ref holds the Null
// object, and reaching through it raises a RuntimeError.
template <class T>
class Ref {
 public:
  Ref() : p_(NullObject()) {}
  Ref(std::nullptr_t) : p_(NullObject()) {}
  Ref(T* p) : p_(p ? static_cast<Object*>(p) : NullObject()) { Retain(p_); }
  Ref(const Ref& r) : p_(r.p_) { Retain(p_); }
  Ref(Ref&& r) noexcept : p_(std::exchange(r.p_, NullObject())) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& r) : p_(r.object()) {
    Retain(p_);
  }
  ~Ref() { Release(p_); }

  Ref& operator=(Ref r) noexcept {
    std::swap(p_, r.p_);
    return *this;
  }

  // Wraps an object known to be a T (or the Null object) without a check.
  static Ref FromObject(Object* o) {
    Ref r;
    r.Reset(o);
    return r;
  }

  bool IsNull() const { return p_ == NullObject(); }
  explicit operator bool() const { return !IsNull(); }
  Object* object() const { return p_; }
  // The object, or nullptr for the Null object.
  T* get() const { return IsNull() ? nullptr : static_cast<T*>(p_); }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

 private:
  void Reset(Object* o) {
    Object* old = p_;
    p_ = o ? o : NullObject();
    Retain(p_);
    Release(old);
  }
  T& Checked() const;
  Object* p_;
};

// Raised by Ref on the Null object: a RuntimeError.
[[noreturn]] void ThrowNullObjectError();

template <class T>
T& Ref<T>::Checked() const {
  if (IsNull()) ThrowNullObjectError();
  return *static_cast<T*>(p_);
}

template <class T>
Ref<T> NewObject(const ClassRecord& cls) {
  return Ref<T>::FromObject(NewObject(&cls));
}

template <class T>
Ref<T> DowncastObject(const Ref<Object>& o, const ClassRecord& cls) {
  return Ref<T>::FromObject(DowncastObject(o.object(), &cls));
}

// For classes with C++ members: a class's New constructs its members in the
// instance that NewObject made, keeping the header; its Delete destroys them.
template <class T>
void ConstructInPlace(Object* self) {
  const ClassRecord* clas = self->clas;
  std::int32_t refs = self->refs;
  ::new (static_cast<void*>(self)) T;
  self->clas = clas;
  self->refs = refs;
}
template <class T>
void DestroyInPlace(Object* self) {
  static_cast<T*>(self)->~T();
}

// The New and Delete bodies of a class derived directly from Object. New makes
// the instance a plain Object, constructs T's members and gives it class `cls`.
// Delete destroys the members and hands the instance back to Object.Delete; a
// class that owns something outside its members releases it first.
template <class T>
int NewInstance(Object* self, const ClassRecord& cls) {
  Object::New(self);
  ConstructInPlace<T>(self);
  self->clas = &cls;
  return 0;
}
template <class T>
int DeleteInstance(Object* self) {
  DestroyInPlace<T>(self);
  self->clas = &ObjectClass;
  return Object::Delete(self);
}

// The record of a class derived directly from Object that keeps Object's
// other operations.
constexpr ClassRecord ObjectSubclassRecord(const TypeDescription* type, std::size_t instance_size, int (*New)(Object*),
                                           int (*Delete)(Object*)) {
  return {&ObjectClass,
          FreeObject,
          type,
          instance_size,
          New,
          Delete,
          Object::ToString,
          Object::Compare,
          Object::SendMessage,
          {nullptr, nullptr, nullptr}};
}

}  // namespace platform
