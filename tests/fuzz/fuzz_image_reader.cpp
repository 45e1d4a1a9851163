#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_harness.h"
#include "platform/BitmapImage.h"
#include "texture_upload_size.h"

// PNG, TIFF and JPEG through the one reader the texture loader uses. A bitmap that
// comes back must hold every byte that an upload of it would read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<BitmapImage> bitmap =
        BitmapImage::imageRepWithContentsOfFile(writeInput("image", data, size));
    if (bitmap && !texture_upload::fitsItsBuffer(*bitmap))
        std::abort();
    return 0;
}
