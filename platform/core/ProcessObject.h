// One object per process for state that the modules' copies of a static library share.
//
// The class libraries are linked into every deliverable, so a plain static in them exists once per
// module: a table the program fills would be empty when a server looks at it. A shared object is
// kept here instead, in the one platform library every module loads, under a name:
//
//     LiveTable& Live() { return qx::ProcessObject<LiveTable, "portfolio.investments">(); }
//
// The first module to ask makes the object (value-initialised); every later ask, from any module,
// gets the same one. Each module keeps only a pointer to it. The objects live until the process
// ends and are never destroyed: the module that made one may be unloaded before another is done
// with it. So an object must not point into the code of a module that can be unloaded (no virtual
// functions, no function pointers to a server's code) unless that module outlives its users.
#pragma once

#include <cstddef>
#include <new>

namespace qx {

// The process's object under `name`, made by `make` on the first call; later calls get the same
// object whatever module they come from. A name asked for again with another size or alignment is
// a build fault: the process is ended with a message naming it.
void* ProcessObjectSlot(const char* name, std::size_t size, std::size_t alignment, void* (*make)());

// A literal usable as a template argument, so every shared object has an instantiation of its own.
template <std::size_t N> struct ProcessObjectName {
    constexpr ProcessObjectName(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            value[i] = text[i];
    }
    char value[N];
};

template <class T> void* MakeProcessObject()
{
    return new T();
}

template <class T, ProcessObjectName Name> T& ProcessObject()
{
    static T* const object =
        static_cast<T*>(ProcessObjectSlot(Name.value, sizeof(T), alignof(T), &MakeProcessObject<T>));
    return *object;
}

} // namespace qx
