/*
 * Opens its own Xlib connection and finds the game's window by walking the window tree from the
 * root. It looks for a viewable window with the given title and, optionally, the given owning pid.
 * Once waitForWindow has stored that window, pixel reads single pixels from it with XGetImage, and
 * waitForPixel polls those reads against a test. requestClose and pressKey send client and key
 * events to the same window. pixel, requestClose and pressKey return empty or do nothing while no
 * window has been found.
 */
#include "XWindow.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <thread>

namespace tavixtest {
namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// Other programs' windows come and go while the tree is walked; a request on
// a window that has just vanished fails, and that is no reason to exit.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Reads _NET_WM_PID, the owner's process id set by the client. The result is 0 when the atom is
// not yet interned (only_if_exists True) or the window lacks the property. Xlib hands 32-bit
// format data back as longs, hence the cast.
long windowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        if (count == 1 && format == 32) {
            pid = *reinterpret_cast<long*>(data);
        }
        XFree(data);
    }
    return pid;
}

// Depth-first search of the window tree for a viewable window named title.
Window findWindow(Display* display, Window parent, const std::string& title, long pid) {
    Window root = 0;
    Window ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree fails for a window that vanished mid-walk, and that subtree then counts as empty.
    if (XQueryTree(display, parent, &root, &ignored, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Checks each child, then searches below it before moving to the next sibling, and stops at
    // the first match. A window under an earlier child therefore wins over a later sibling.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes;
            if (title == name && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && (pid == 0 || windowPid(display, children[i]) == pid)) {
                found = children[i];
            }
            XFree(name);
        }
        if (found == 0) {
            found = findWindow(display, children[i], title, pid);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace

// XSetErrorHandler replaces the handler for the whole process, not just this connection, and it
// stays installed after the probe is destroyed.
XWindowProbe::XWindowProbe() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXErrors); }

XWindowProbe::~XWindowProbe() {
    if (display_ != nullptr) {
        XCloseDisplay(dpy(display_));
    }
}

bool XWindowProbe::waitForWindow(const std::string& title, long pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searches at least once even with a zero timeout, then every 20 ms until found or past the
    // deadline. A failed connection returns false at once.
    while (connected()) {
        window_ = findWindow(dpy(display_), DefaultRootWindow(dpy(display_)), title, pid);
        if (window_ != 0) {
            // Tests run side by side on one display, and a window that opens
            // later may cover this one. With a backing store the server keeps
            // the covered part, so that its pixels can still be read.
            XSetWindowAttributes store{};
            store.backing_store = Always;
            XChangeWindowAttributes(dpy(display_), window_, CWBackingStore, &store);
            XWindowAttributes attributes;
            XGetWindowAttributes(dpy(display_), window_, &attributes);
            // The size at the moment the window was found; width() and height() do not follow a
            // later resize.
            width_ = attributes.width;
            height_ = attributes.height;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::optional<std::array<int, 3>> XWindowProbe::pixel(int x, int y) const {
    if (window_ == 0) {
        return std::nullopt;
    }
    // Asks for a 1x1 image in the window's own visual. XGetImage yields null when the point lies
    // outside the window or the window is gone, for example x equal to width().
    XImage* image = XGetImage(dpy(display_), window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    // Scales one channel from its mask to 0..255: shift the mask down to bit 0, take that field of
    // value, and divide by the mask's largest value. With red_mask 0xff0000 the shift is 16, so
    // value 0x80ff40 gives red 128; a 5-bit field of 31 gives 255.
    const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1UL) == 0) {
            mask >>= 1;
            ++shift;
        }
        // A zero mask leaves 0 instead of dividing by zero.
        return static_cast<int>(((value >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    const std::array<int, 3> rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

bool XWindowProbe::waitForPixel(int x, int y, const std::function<bool(const std::array<int, 3>&)>& accept,
                                std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A failed read counts as not yet accepted, so polling goes on until the deadline. The
        // pixel is read at least once.
        if (const auto seen = pixel(x, y); seen && accept(*seen)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool XWindowProbe::waitForPixel(int x, int y, std::array<int, 3> rgb, int tolerance,
                                std::chrono::milliseconds timeout) const {
    // Every channel must be within tolerance. For example, seen (250, 100, 230) against (255, 102,
    // 229) passes at tolerance 5, since the differences are 5, 2 and 1.
    return waitForPixel(
        x, y,
        [&](const std::array<int, 3>& seen) {
            for (int i = 0; i < 3; ++i) {
                if (std::abs(seen[i] - rgb[i]) > tolerance) {
                    return false;
                }
            }
            return true;
        },
        timeout);
}

void XWindowProbe::requestClose() const {
    if (window_ == 0) {
        return;
    }
    Display* display = dpy(display_);
    XEvent event{};
    // The same WM_PROTOCOLS / WM_DELETE_WINDOW client message a window manager sends. With an
    // empty event mask, XSendEvent delivers it to the client that created the window.
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window_, False, NoEventMask, &event);
    // XFlush sends the request now; this probe reads no events, so nothing else would flush Xlib's
    // output buffer.
    XFlush(display);
}

void XWindowProbe::pressKey(const std::string& keysym, std::chrono::milliseconds hold) const {
    if (window_ == 0) {
        return;
    }
    Display* display = dpy(display_);
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window_;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    // An unknown keysym name gives NoSymbol and then keycode 0.
    event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    event.type = KeyPress;
    // With propagate True, the event passes up to an ancestor that selects key presses if the
    // window itself does not.
    XSendEvent(display, window_, True, KeyPressMask, &event);
    XFlush(display);
    // The sleep between press and release is how long the key reads as held.
    std::this_thread::sleep_for(hold);
    event.type = KeyRelease;
    XSendEvent(display, window_, True, KeyReleaseMask, &event);
    XFlush(display);
}

} // namespace tavixtest
