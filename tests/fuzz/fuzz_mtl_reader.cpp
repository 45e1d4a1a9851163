#include <cstdint>
#include <memory>

#include "fuzz_harness.h"
#include "model/MTLLoader.h"

// The reader runs without an OpenGL context: "map_Kd" images fail cleanly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto library = std::make_unique<MTLLoader>();
    library->initWithFile(writeInput("library.mtl", data, size));
    for (int i = 0; i < library->materialCount; ++i)
        if (library->materials[i].name)
            library->getMaterial(*library->materials[i].name);
    return 0;
}
