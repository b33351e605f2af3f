/*
 * Swaps each GLEW entry pointer named in the watched-entries macro for a recording wrapper while a
 * GlCallLog lives, and puts the real pointers back when it dies. Each Watch instantiation, one per
 * entry point, keeps that entry's real pointer and name in its own static fields. Its noted
 * function appends the name, and whether a GLFW context is current, to the shared calls vector,
 * then forwards to the real function. The constructor creates that vector before installing any
 * wrapper, and the destructor restores every pointer before deleting it. The two queries read the
 * vector in call order.
 */
#include "GlCalls.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstdio>
#include <type_traits>

// The entry points a GlCallLog watches: everything the engine's and the
// framework's resource code calls past OpenGL 1.1.
#define TAVIX_WATCHED_GL_ENTRIES(X)                                                                            \
    X(glGenBuffers)                                                                                            \
    X(glCreateBuffers)                                                                                         \
    X(glDeleteBuffers)                                                                                         \
    X(glBindBuffer)                                                                                            \
    X(glBindBufferBase)                                                                                        \
    X(glBufferData)                                                                                            \
    X(glBufferSubData)                                                                                         \
    X(glGenVertexArrays)                                                                                       \
    X(glDeleteVertexArrays)                                                                                    \
    X(glBindVertexArray)                                                                                       \
    X(glEnableVertexAttribArray)                                                                               \
    X(glVertexAttribPointer)                                                                                   \
    X(glVertexAttribDivisor)                                                                                   \
    X(glCreateShader)                                                                                          \
    X(glShaderSource)                                                                                          \
    X(glCompileShader)                                                                                         \
    X(glGetShaderiv)                                                                                           \
    X(glDeleteShader)                                                                                          \
    X(glCreateProgram)                                                                                         \
    X(glAttachShader)                                                                                          \
    X(glDetachShader)                                                                                          \
    X(glLinkProgram)                                                                                           \
    X(glGetProgramiv)                                                                                          \
    X(glUseProgram)                                                                                            \
    X(glDeleteProgram)                                                                                         \
    X(glGetUniformLocation)                                                                                    \
    X(glActiveTexture)                                                                                         \
    X(glCompressedTexImage2D)                                                                                  \
    X(glGenerateMipmap)                                                                                        \
    X(glGenFramebuffers)                                                                                       \
    X(glDeleteFramebuffers)                                                                                    \
    X(glBindFramebuffer)                                                                                       \
    X(glFramebufferTexture)                                                                                    \
    X(glFramebufferTexture2D)                                                                                  \
    X(glGenRenderbuffers)                                                                                      \
    X(glDeleteRenderbuffers)                                                                                   \
    X(glBlitFramebuffer)

namespace tavixtest {
namespace {

// One recorded call. name points at the entry's name string literal from the macro, so it outlives
// the log. withContext is whether glfwGetCurrentContext returned a window at that moment.
struct Call {
    const char* name;
    bool withContext;
};

// The calls of the GlCallLog that lives, or null.
std::vector<Call>* calls = nullptr;

// One watched entry point: Slot is GLEW's pointer variable.
template <auto* Slot, typename Fn = std::remove_pointer_t<decltype(Slot)>>
struct Watch;

// The partial specialisation splits the pointer type of Slot into return type R and argument types
// Args, so noted has exactly the signature GLEW stores and can be written back into *Slot. Because
// Slot is a template argument, each entry point gets its own original and name statics.
template <auto* Slot, typename R, typename... Args>
struct Watch<Slot, R(GLAPIENTRY*)(Args...)> {
    static inline R(GLAPIENTRY* original)(Args...) = nullptr;
    static inline const char* name = nullptr;

    // Runs instead of the real entry point. It records first, then forwards the same arguments and
    // returns the real result, so the code under test behaves as it would without the log. With no
    // log alive (calls null) it only forwards.
    static R GLAPIENTRY noted(Args... args)
    {
        if (calls != nullptr)
            calls->push_back({name, glfwGetCurrentContext() != nullptr});
        return original(args...);
    }

    // Copies whatever *Slot holds at this moment, so it has an effect only after GLEW has loaded
    // its pointers. If *Slot is still null, original stays null and that entry is not watched.
    static void install(const char* entryName)
    {
        name = entryName;
        original = *Slot;
        // An entry point the driver lacks stays missing: code that checks
        // for it must still see it missing.
        if (original != nullptr)
            *Slot = &noted;
    }

    // Restores only the entries that install replaced. Clearing original afterwards makes a second
    // remove do nothing.
    static void remove()
    {
        if (original != nullptr)
            *Slot = original;
        original = nullptr;
    }
};

} // namespace

GlCallLog::GlCallLog()
{
    // A second log would overwrite the shared calls pointer, and its install would take noted
    // itself as the original. The process stops here instead.
    if (calls != nullptr) {
        std::fprintf(stderr, "GlCallLog: only one may live at a time\n");
        std::abort();
    }
    // The vector exists before any wrapper is installed, so the first recorded call has somewhere
    // to go.
    calls = new std::vector<Call>;
#define TAVIX_INSTALL(entry) Watch<&entry>::install(#entry);
    TAVIX_WATCHED_GL_ENTRIES(TAVIX_INSTALL)
#undef TAVIX_INSTALL
}

GlCallLog::~GlCallLog()
{
// Pointers go back before the vector is deleted. calls is then reset to null, so a later GlCallLog
// can be made and a wrapper that is still reached only forwards.
#define TAVIX_REMOVE(entry) Watch<&entry>::remove();
    TAVIX_WATCHED_GL_ENTRIES(TAVIX_REMOVE)
#undef TAVIX_REMOVE
    delete calls;
    calls = nullptr;
}

// Copies the names of the calls made while no context was current, in call order and with repeats.
// An empty result means every watched call had a context.
std::vector<std::string> GlCallLog::callsWithoutContext() const
{
    std::vector<std::string> names;
    for (const Call& call : *calls)
        if (!call.withContext)
            names.emplace_back(call.name);
    return names;
}

// Counts exact name matches among calls made with a context current; a name that is not watched
// gives 0. For example, glBindBuffer called three times with a context and once without gives 3.
int GlCallLog::countWithContext(const std::string& name) const
{
    int count = 0;
    for (const Call& call : *calls)
        count += call.withContext && name == call.name ? 1 : 0;
    return count;
}

} // namespace tavixtest
