#pragma once

#include <memory>
#include <string>
#include <vector>

// A picture in memory: rows of RGBA bytes, top row first.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // Reads a PNG file; null (with the reason) when it is missing or not a picture.
    static std::shared_ptr<Texture> LoadPng(const std::string& path, std::string& error);
    // Whether the file is there and begins as a PNG picture, without decoding it: a check at
    // start for a picture decoded only when it is first needed.
    static bool ProbePng(const std::string& path, std::string& error);
    // The picture as PNG bytes; empty when there is nothing to encode.
    std::string EncodeToPNG() const;
};
