// A library loaded at run time, like the OpenGL driver: its thread-local
// block is not part of the program's static block, so glibc hands each thread
// its own copy from malloc the first time the thread touches it.

extern "C" {

thread_local char tls_block[40];

char* tlsBlockAddress() { return tls_block; }

}
