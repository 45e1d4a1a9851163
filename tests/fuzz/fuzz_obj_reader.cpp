#include <cstdint>
#include <memory>

#include "fuzz_harness.h"
#include "model/OBJModel.h"

// The reader runs without an OpenGL context: images named by a library fail
// cleanly. The library beside the model gives "usemtl" something to find.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        std::ofstream(fuzzFolder() + "/m.mtl") << "newmtl a\r\nKd 1 0 0\r\nnewmtl b\r\n";
        return true;
    }();
    (void)once;
    auto model = std::make_unique<OBJModel>();
    model->initWithFile(writeInput("model.obj", data, size));
    return 0;
}
