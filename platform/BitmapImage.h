#pragma once

#include <memory>
#include <string>
#include <vector>

// One representation of an image; bitmaps are one kind of it.
class ImageRep {
  public:
    virtual ~ImageRep() = default;
};

// Pixels as the file holds them: no conversion of samples, bits or planes.
// Rows lie top row first, each starting on a 4-byte boundary (planar images:
// one such block of rows per sample). 16-bit and 32-bit samples are in host order.
class BitmapImage : public ImageRep {
  public:
    // Reads a PNG, TIFF or JPEG file; none when it is missing or not a readable image.
    static std::unique_ptr<BitmapImage> imageRepWithContentsOfFile(const std::string& path);

    // data holds rows of bytesPerRow() bytes; a shorter buffer is filled up with zeros.
    BitmapImage(int width, int height, int samplesPerPixel, int bitsPerSample, int bitsPerPixel,
                bool hasAlpha, bool planar, std::vector<unsigned char> data);

    bool isPlanar() const { return planar; }
    int samplesPerPixel() const { return samples; }
    int bitsPerSample() const { return sampleBits; }
    // All samples of a pixel with any bits between them that carry no sample.
    int bitsPerPixel() const { return pixelBits; }
    bool hasAlpha() const { return alpha; }
    int pixelsWide() const { return width; }
    int pixelsHigh() const { return height; }
    int bytesPerRow() const;
    const unsigned char* bitmapData() const { return data.data(); }
    size_t dataSize() const { return data.size(); }

  private:
    int width, height, samples, sampleBits, pixelBits;
    bool alpha, planar;
    std::vector<unsigned char> data;
};

// An image made of representations, in order.
class Image {
  public:
    void addRepresentation(std::unique_ptr<ImageRep> rep) { reps.push_back(std::move(rep)); }
    const std::vector<std::unique_ptr<ImageRep>>& representations() const { return reps; }

  private:
    std::vector<std::unique_ptr<ImageRep>> reps;
};
