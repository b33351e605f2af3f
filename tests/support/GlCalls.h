#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace tavixtest {

// Puts a function of the test's own in place of one of GLEW's entry points
// for one scope, for example to look at the bound framebuffers whenever the
// code under test blits:
//
//     ReplaceGlEntry blit(glBlitFramebuffer, &checkedBlit);
//
// The code under test calls GLEW's pointer, so it calls the replacement;
// original() is the real entry point. Only functions that GLEW loads (those
// past OpenGL 1.1) can be replaced: glGetIntegerv, glBindTexture and the
// other 1.1 functions are linked directly.
template <typename Fn>
class ReplaceGlEntry {
public:
    ReplaceGlEntry(Fn& entry, Fn replacement) : entry_(entry), original_(entry) { entry_ = replacement; }
    ~ReplaceGlEntry() { entry_ = original_; }
    ReplaceGlEntry(const ReplaceGlEntry&) = delete;
    ReplaceGlEntry& operator=(const ReplaceGlEntry&) = delete;

    [[nodiscard]] Fn original() const { return original_; }

private:
    Fn& entry_;
    Fn original_;
};

// Notes every call of the GL functions that create, fill, bind and delete
// buffers, vertex arrays, shaders, programs, textures (past 1.1) and
// framebuffers, while it lives, together with whether a context was current
// at the time; each call then goes on to GL as usual. With it a test sees a
// GL call made without a current context, which the driver would silently
// drop or send into another context. One at a time; the destructor puts the
// real entry points back.
class GlCallLog {
public:
    GlCallLog();
    ~GlCallLog();
    GlCallLog(const GlCallLog&) = delete;
    GlCallLog& operator=(const GlCallLog&) = delete;

    // The functions called while no context was current, in call order.
    [[nodiscard]] std::vector<std::string> callsWithoutContext() const;
    // How many times the function was called with a context current.
    [[nodiscard]] int countWithContext(const std::string& name) const;
};

} // namespace tavixtest
