// Draws the game's icon: an L of four cubes seen from above at an angle, in the colours of the
// game's default look, on a rounded tile. Writes it as PNG at the sizes a desktop asks for and
// as SVG, from the same shapes, so that every size is our own drawing.
// usage: tessaline-icon OUTDIR   (writes OUTDIR/tessaline-48.png, -128, -256 and tessaline.svg)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct P {
    double x, y;
};
struct Rgb {
    int r, g, b;
};
struct Face {
    // Corners go round the face in order, so each one and the next, wrapping from the last to the
    // first, bound an edge; the inside test and the SVG polygon both rely on it.
    std::array<P, 4> corners;  // in a 256 x 256 square
    Rgb colour;
};

// Keep f between 0 and 1 so that each channel stays within a byte. Fractions are cut off: 239 *
// 0.72 = 172.08 gives 172.
Rgb Shade(Rgb c, double f) { return {int(c.r * f), int(c.g * f), int(c.b * f)}; }

constexpr Rgb kTileTop{0x39, 0x44, 0x5c}, kTileBottom{0x1d, 0x24, 0x33};
constexpr Rgb kCubes[] = {{0xef, 0x47, 0x6f}, {0xff, 0xd1, 0x66}, {0x06, 0xd6, 0xa0}, {0x4c, 0xc9, 0xf0}};
constexpr double kCorner = 0.2;  // of the side: the tile's rounded corners

// The cubes' faces, back to front, fitted into the middle of the square.
std::vector<Face> Cubes() {
    const double c30 = std::cos(M_PI / 6), s30 = 0.5;
    // Maps grid steps to the picture, where y grows downward: i runs right and down, j left and
    // down, and k is subtracted because it rises. So (1, 0, 0) lands at (0.87, 0.5) and (0, 0, 1)
    // at (0, -1).
    auto project = [&](double i, double j, double k) { return P{(i - j) * c30, (i + j) * s30 - k}; };
    // Later cubes cover earlier ones, which hides the faces where neighbours touch. The last cell
    // may follow {2, 0} because the two do not overlap: their x ranges are -1.73 to 0 and 0.87 to
    // 2.60.
    const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};  // the L, drawn from the back
    std::vector<Face> faces;
    for (int n = 0; n < 4; ++n) {
        double i = cells[n][0], j = cells[n][1];
        Rgb c = kCubes[n];
        // Just the three sides that face the viewer are built: the left one, the darker right one,
        // and the top in the full colour.
        faces.push_back(
            {{project(i, j + 1, 0), project(i + 1, j + 1, 0), project(i + 1, j + 1, 1), project(i, j + 1, 1)},
             Shade(c, 0.72)});
        faces.push_back(
            {{project(i + 1, j, 0), project(i + 1, j + 1, 0), project(i + 1, j + 1, 1), project(i + 1, j, 1)},
             Shade(c, 0.52)});
        faces.push_back({{project(i, j, 1), project(i + 1, j, 1), project(i + 1, j + 1, 1), project(i, j + 1, 1)}, c});
    }
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto& f : faces)
        for (auto& p : f.corners) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    // One scale for both axes keeps the proportions, and the longer side decides it. The L is 4.33
    // wide and 3 high, so the scale is about 40.6 and the drawing spans x from 40 to 216 and y
    // from about 67 to 189.
    double scale = 176 / std::max(maxX - minX, maxY - minY);
    for (auto& f : faces)
        for (auto& p : f.corners)
            p = {128 + (p.x - (minX + maxX) / 2) * scale, 128 + (p.y - (minY + maxY) / 2) * scale};
    return faces;
}

bool Inside(const Face& f, P p) {
    // Convex, either winding: the point is on one side of every edge.
    int sign = 0;
    for (size_t e = 0; e < 4; ++e) {
        P a = f.corners[e], b = f.corners[(e + 1) % 4];
        // The sign tells on which side of the edge from a to b the point lies.
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A point on an edge's line takes no side, so borders count as inside and neighbouring
        // faces leave no gap between them.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

bool InTile(P p) {
    const double r = 256 * kCorner;
    // Both distances are 0 except in the bands along the sides, so the circle test rounds the
    // corners alone. With r = 51.2, (0, 128) gives dx = r and is just inside, while (0, 0) gives
    // dx = dy = r and is outside.
    double dx = std::max({r - p.x, p.x - (256 - r), 0.0}), dy = std::max({r - p.y, p.y - (256 - r), 0.0});
    return p.x >= 0 && p.y >= 0 && p.x <= 256 && p.y <= 256 && dx * dx + dy * dy <= r * r;
}

bool WritePng(const std::vector<Face>& faces, int size, const std::string& file) {
    const int n = 4;  // 4 x 4 samples a pixel: smooth edges at 48 pixels too
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    // Takes the middle of each sub-cell and scales it to the 256 square the shapes
                    // use: at size 48 the first sample lies at 0.125 * 256 / 48 = 0.67.
                    P p{(x + (sx + 0.5) / n) * 256 / size, (y + (sy + 0.5) / n) * 256 / size};
                    if (!InTile(p)) continue;
                    double t = p.y / 256;
                    Rgb c{int(kTileTop.r + (kTileBottom.r - kTileTop.r) * t),
                          int(kTileTop.g + (kTileBottom.g - kTileTop.g) * t),
                          int(kTileTop.b + (kTileBottom.b - kTileTop.b) * t)};
                    // No early exit: the last face that holds the point is the front one, so its
                    // colour must win.
                    for (const Face& f : faces)
                        if (Inside(f, p)) c = f.colour;
                    r += c.r, g += c.g, b += c.b, a += 1;
                }
            unsigned char* px = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // Divides by the samples that hit the tile, not by all 16, so rim pixels keep their
            // full colour and alpha alone carries the coverage: 4 hits of 16 give 64.
            px[0] = (unsigned char)(a > 0 ? r / a : 0);
            px[1] = (unsigned char)(a > 0 ? g / a : 0);
            px[2] = (unsigned char)(a > 0 ? b / a : 0);
            px[3] = (unsigned char)std::lround(255 * a / (n * n));
        }
    return stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

bool WriteSvg(const std::vector<Face>& faces, const std::string& file) {
    std::ofstream out(file);
    // Must hold the longest formatted piece, the gradient definition of about 165 characters;
    // snprintf would cut a longer one short.
    char buf[256];
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    std::snprintf(buf, sizeof buf,
                  "  <defs><linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                  "<stop offset=\"0\" stop-color=\"#%02x%02x%02x\"/><stop offset=\"1\" stop-color=\"#%02x%02x%02x\"/>"
                  "</linearGradient></defs>\n",
                  kTileTop.r, kTileTop.g, kTileTop.b, kTileBottom.r, kTileBottom.g, kTileBottom.b);
    out << buf;
    std::snprintf(buf, sizeof buf, "  <rect width=\"256\" height=\"256\" rx=\"%g\" fill=\"url(#tile)\"/>\n",
                  256 * kCorner);
    out << buf;
    // SVG paints in document order, so the back-to-front order of the faces works here as it does
    // for the PNG.
    for (const Face& f : faces) {
        out << "  <polygon points=\"";
        for (size_t i = 0; i < 4; ++i) {
            std::snprintf(buf, sizeof buf, "%s%.2f,%.2f", i ? " " : "", f.corners[i].x, f.corners[i].y);
            out << buf;
        }
        std::snprintf(buf, sizeof buf, "\" fill=\"#%02x%02x%02x\"/>\n", f.colour.r, f.colour.g, f.colour.b);
        out << buf;
    }
    out << "</svg>\n";
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaline-icon OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<Face> faces = Cubes();
    // Stops at the first failure with exit code 1, leaving the files already written. The
    // directory must exist, as nothing here creates it.
    for (int size : {48, 128, 256})
        if (!WritePng(faces, size, dir + "/tessaline-" + std::to_string(size) + ".png")) {
            std::fprintf(stderr, "tessaline-icon: cannot write %s/tessaline-%d.png\n", dir.c_str(), size);
            return 1;
        }
    if (!WriteSvg(faces, dir + "/tessaline.svg")) {
        std::fprintf(stderr, "tessaline-icon: cannot write %s/tessaline.svg\n", dir.c_str());
        return 1;
    }
    return 0;
}
