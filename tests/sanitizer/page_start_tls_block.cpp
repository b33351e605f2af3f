// The leak check at exit must survive a loaded library's thread-local block
// that malloc placed 16 bytes into a page.
//
// GCC 12's LeakSanitizer takes such a block for one that an old glibc (2.19)
// prefixed with a header of its own, reads the 16 bytes before it (the heap
// chunk's header) as that header's start and size, and then scans from that
// "start", a small number, for pointers: its scanning thread faults there
// ("Tracer caught signal 11") and the run fails after every test passed. The
// OpenGL driver's thread-local block lands on such a spot now and then, so
// the sanitizer run tells the sanitizer not to track these blocks
// (intercept_tls_get_addr=0). Heap memory that such a block points to is
// still found through glibc's own table of the thread's blocks.
//
// This program puts the block on that spot on purpose and says where it
// landed; the test passes only if the program then exits cleanly.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto blockAddress = reinterpret_cast<char* (*)()>(dlsym(library, "tlsBlockAddress"));
  if (!blockAddress) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }

  // Blocks of this size come one after another at a steady stride: take them
  // until the next one would start 16 bytes into a page. The thread's
  // thread-local block, of the same size, is then the one malloc hands out.
  constexpr std::size_t kBlockBytes = 40;
  constexpr std::uintptr_t kPage = 4096;
  std::vector<void*> held;
  held.reserve(1 << 16);
  void* last = std::malloc(kBlockBytes);
  held.push_back(last);
  while (held.size() < (1u << 16)) {
    void* next = std::malloc(kBlockBytes);
    held.push_back(next);
    auto stride = reinterpret_cast<std::uintptr_t>(next) - reinterpret_cast<std::uintptr_t>(last);
    if (((reinterpret_cast<std::uintptr_t>(next) + stride) & (kPage - 1)) == 16) break;
    last = next;
  }

  auto offset = reinterpret_cast<std::uintptr_t>(blockAddress()) & (kPage - 1);
  for (void* block : held) std::free(block);
  std::printf("the thread-local block starts %zu bytes into its page\n", static_cast<std::size_t>(offset));
  std::fflush(stdout);
  if (offset != 16) {
    std::fprintf(stderr, "the block did not land 16 bytes into a page: this check proves nothing\n");
    return 3;
  }
  return 0;
}
