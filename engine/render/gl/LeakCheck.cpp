#include "engine/render/gl/LeakCheck.h"

#include <dlfcn.h>
#include <link.h>

// LeakSanitizer asks the program for these; a build without it never calls this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}

// AddressSanitizer asks the program for its default options. The GL driver's libraries are
// loaded with dlopen and keep thread-local data in blocks from malloc. This GCC's runtime takes a
// block that happens to start 16 bytes into a page for one of glibc 2.19's, reads the allocator's
// header before it as the block's address and size, and the leak check's tracer dies scanning
// that range ("Tracer caught signal 11") as the program exits: where the block lands depends on
// the build and the allocations before it, so a build fails every run or never. Those blocks are
// the driver's (their leaks are suppressed above); ours are scanned as before. Options set in
// ASAN_OPTIONS still go over these.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace engine::gl {

void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace engine::gl
