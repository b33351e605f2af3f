// The check mesh: the Utah teapot evaluated at 4 x 4 points per patch.
#include "framework/Framework.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Point = std::array<double, 3>;

// The published teapot: control points (z up) and ten bicubic patches.
constexpr Point controlPoints[127] = {
    {0.2, 0, 2.7}, {0.2, -0.112, 2.7}, {0.112, -0.2, 2.7}, {0, -0.2, 2.7},
    {1.3375, 0, 2.53125}, {1.3375, -0.749, 2.53125}, {0.749, -1.3375, 2.53125}, {0, -1.3375, 2.53125},
    {1.4375, 0, 2.53125}, {1.4375, -0.805, 2.53125}, {0.805, -1.4375, 2.53125}, {0, -1.4375, 2.53125},
    {1.5, 0, 2.4}, {1.5, -0.84, 2.4}, {0.84, -1.5, 2.4}, {0, -1.5, 2.4},
    {1.75, 0, 1.875}, {1.75, -0.98, 1.875}, {0.98, -1.75, 1.875}, {0, -1.75, 1.875},
    {2, 0, 1.35}, {2, -1.12, 1.35}, {1.12, -2, 1.35}, {0, -2, 1.35},
    {2, 0, 0.9}, {2, -1.12, 0.9}, {1.12, -2, 0.9}, {0, -2, 0.9},
    {-2, 0, 0.9}, {2, 0, 0.45}, {2, -1.12, 0.45}, {1.12, -2, 0.45},
    {0, -2, 0.45}, {1.5, 0, 0.225}, {1.5, -0.84, 0.225}, {0.84, -1.5, 0.225},
    {0, -1.5, 0.225}, {1.5, 0, 0.15}, {1.5, -0.84, 0.15}, {0.84, -1.5, 0.15},
    {0, -1.5, 0.15}, {-1.6, 0, 2.025}, {-1.6, -0.3, 2.025}, {-1.5, -0.3, 2.25},
    {-1.5, 0, 2.25}, {-2.3, 0, 2.025}, {-2.3, -0.3, 2.025}, {-2.5, -0.3, 2.25},
    {-2.5, 0, 2.25}, {-2.7, 0, 2.025}, {-2.7, -0.3, 2.025}, {-3, -0.3, 2.25},
    {-3, 0, 2.25}, {-2.7, 0, 1.8}, {-2.7, -0.3, 1.8}, {-3, -0.3, 1.8},
    {-3, 0, 1.8}, {-2.7, 0, 1.575}, {-2.7, -0.3, 1.575}, {-3, -0.3, 1.35},
    {-3, 0, 1.35}, {-2.5, 0, 1.125}, {-2.5, -0.3, 1.125}, {-2.65, -0.3, 0.9375},
    {-2.65, 0, 0.9375}, {-2, -0.3, 0.9}, {-1.9, -0.3, 0.6}, {-1.9, 0, 0.6},
    {1.7, 0, 1.425}, {1.7, -0.66, 1.425}, {1.7, -0.66, 0.6}, {1.7, 0, 0.6},
    {2.6, 0, 1.425}, {2.6, -0.66, 1.425}, {3.1, -0.66, 0.825}, {3.1, 0, 0.825},
    {2.3, 0, 2.1}, {2.3, -0.25, 2.1}, {2.4, -0.25, 2.025}, {2.4, 0, 2.025},
    {2.7, 0, 2.4}, {2.7, -0.25, 2.4}, {3.3, -0.25, 2.4}, {3.3, 0, 2.4},
    {2.8, 0, 2.475}, {2.8, -0.25, 2.475}, {3.525, -0.25, 2.49375}, {3.525, 0, 2.49375},
    {2.9, 0, 2.475}, {2.9, -0.15, 2.475}, {3.45, -0.15, 2.5125}, {3.45, 0, 2.5125},
    {2.8, 0, 2.4}, {2.8, -0.15, 2.4}, {3.2, -0.15, 2.4}, {3.2, 0, 2.4},
    {0, 0, 3.15}, {0.8, 0, 3.15}, {0.8, -0.45, 3.15}, {0.45, -0.8, 3.15},
    {0, -0.8, 3.15}, {0, 0, 2.85}, {1.4, 0, 2.4}, {1.4, -0.784, 2.4},
    {0.784, -1.4, 2.4}, {0, -1.4, 2.4}, {0.4, 0, 2.55}, {0.4, -0.224, 2.55},
    {0.224, -0.4, 2.55}, {0, -0.4, 2.55}, {1.3, 0, 2.55}, {1.3, -0.728, 2.55},
    {0.728, -1.3, 2.55}, {0, -1.3, 2.55}, {1.3, 0, 2.4}, {1.3, -0.728, 2.4},
    {0.728, -1.3, 2.4}, {0, -1.3, 2.4}, {0, 0, 0}, {1.425, -0.798, 0},
    {1.5, 0, 0.075}, {1.425, 0, 0}, {0.798, -1.425, 0}, {0, -1.5, 0.075},
    {0, -1.425, 0}, {1.5, -0.84, 0.075}, {0.84, -1.5, 0.075},
};

// One bicubic patch, given as 16 indices into controlPoints and read as four rows of four;
// repeating an index, as 96 and 101 do, collapses a row to a single point.
struct PatchDef {
    int points[16];
    bool lid;       // the lid is drawn 1.1 times wider than published
    bool fourCopies; // mirrored in x, y and both; otherwise only in y
};

// Six patches with four copies and four with two give 6*4 + 4*2 = 32 patches, or 512 points at 16
// each, which teapotPositions and teapotIndices both rely on.
constexpr PatchDef patches[10] = {
    {{102, 103, 104, 105, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false, true},           // rim
    {{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}, false, true},         // upper body
    {{24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, false, true},         // lower body
    {{96, 96, 96, 96, 97, 98, 99, 100, 101, 101, 101, 101, 0, 1, 2, 3}, true, true},          // upper lid
    {{0, 1, 2, 3, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117}, true, true},  // lower lid
    {{118, 118, 118, 118, 124, 122, 119, 121, 123, 126, 125, 120, 40, 39, 38, 37}, false, true}, // bottom
    {{41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56}, false, false},        // upper handle
    {{53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 28, 65, 66, 67}, false, false},        // lower handle
    {{68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83}, false, false},        // lower spout
    {{80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95}, false, false},        // spout tip
};

using Grid = std::array<std::array<Point, 4>, 4>;

enum class Mirror { None, X, Y, XY };

Grid controlGrid(const PatchDef& patch, Mirror mirror) {
    // A single mirror flips the surface's orientation, so each row is read backwards to keep the
    // triangle winding; mirroring in both x and y is a half turn and needs no reversal.
    const bool reversed = mirror == Mirror::X || mirror == Mirror::Y;
    const double sx = (mirror == Mirror::X || mirror == Mirror::XY) ? -1.0 : 1.0;
    const double sy = (mirror == Mirror::Y || mirror == Mirror::XY) ? -1.0 : 1.0;
    // Only x and y are widened; the height stays as published.
    const double widen = patch.lid ? 1.1 : 1.0;
    Grid grid{};
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            // Row j of the grid takes patch entries 4j to 4j+3; for example, j = 1, k = 0 reads
            // entry 4, or entry 7 when reversed.
            const Point& p = controlPoints[patch.points[4 * j + (reversed ? 3 - k : k)]];
            grid[j][k] = {sx * widen * p[0], sy * widen * p[1], p[2]};
        }
    }
    return grid;
}

// The four cubic Bernstein weights, which sum to 1; t = 0.5 gives 0.125, 0.375, 0.375, 0.125.
std::array<double, 4> bernstein(double t) {
    const double s = 1.0 - t;
    return {s * s * s, 3.0 * t * s * s, 3.0 * t * t * s, t * t * t};
}

// Weights each control point by bu[j] * bv[k]; at u = 0, v = 1 only bu[0] and bv[3] are nonzero,
// so the result is exactly q[0][3].
Point surfacePoint(const Grid& q, double u, double v) {
    const auto bu = bernstein(u);
    const auto bv = bernstein(v);
    Point sum{0.0, 0.0, 0.0};
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                sum[axis] += bu[j] * bv[k] * q[j][k][axis];
            }
        }
    }
    return sum;
}

// The mesh data was fixed to six significant digits, with the zeros of the
// depth axis held as a tiny negative number.
float sixDigits(double value) {
    // Rounds through text: 0.123456789 prints as 0.123457 and is read back as that float.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return std::strtof(text, nullptr);
}

constexpr double scale = 0.2800192;
constexpr double meanX = 0.040234375;
constexpr double meanZ = 1.72509765625;
constexpr float heldZero = -9.72432e-10f;

// Turns a z-up point into a y-up position. x stays x, the published height becomes y and the
// published y becomes depth. x and the height are shifted by meanX and meanZ, and all three are
// multiplied by scale. A depth within 1e-9 of zero takes heldZero in place of a rounded value.
glm::vec3 meshPosition(const Point& p) {
    const double depth = scale * p[1];
    return {sixDigits(scale * (p[0] - meanX)), sixDigits(scale * (p[2] - meanZ)),
            std::abs(depth) < 1e-9 ? heldZero : sixDigits(depth)};
}

} // namespace

std::vector<glm::vec3> teapotPositions() {
    std::vector<glm::vec3> positions;
    positions.reserve(512);
    for (const PatchDef& patch : patches) {
        const Mirror copies4[] = {Mirror::None, Mirror::X, Mirror::Y, Mirror::XY};
        const Mirror copies2[] = {Mirror::None, Mirror::Y};
        // Copies follow the fixed order None, X, Y, XY (or None, Y), so each patch's 16 points sit
        // at a predictable offset.
        const int count = patch.fourCopies ? 4 : 2;
        for (int copy = 0; copy < count; ++copy) {
            const Grid grid = controlGrid(patch, patch.fourCopies ? copies4[copy] : copies2[copy]);
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    // Row r walks u upward while column c walks v downward from 1 to 0, so point
                    // 16p + 4r + c is the grid point at u = r/3, v = 1 - c/3.
                    positions.push_back(meshPosition(surfacePoint(grid, r / 3.0, 1.0 - c / 3.0)));
                }
            }
        }
    }
    // Half a turn about the vertical axis: the spout points to -x.
    const glm::mat3 m(glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, -1));
    // Negating both x and depth keeps handedness, so the triangle winding is unchanged.
    for (glm::vec3& p : positions) {
        p = m * p;
    }
    return positions;
}

std::vector<GLuint> teapotIndices() {
    std::vector<GLuint> indices;
    indices.reserve(1728);
    // Each of the 32 patches is a 4 by 4 point grid split into 3 by 3 quads of two triangles each,
    // giving 32 * 9 * 6 = 1728 indices.
    for (GLuint p = 0; p < 32; ++p) {
        for (GLuint r = 0; r < 3; ++r) {
            for (GLuint c = 0; c < 3; ++c) {
                // The quad's corners are a and a + 1 in one row and a + 4 and a + 5 in the next;
                // with r and c below 3, the largest, a + 5 = 16p + 15, stays inside patch p.
                const GLuint a = 16 * p + 4 * r + c;
                indices.insert(indices.end(), {a, a + 5, a + 4, a, a + 1, a + 5});
            }
        }
    }
    return indices;
}
