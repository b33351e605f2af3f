#include "game/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace phys {
namespace {

// The grid is shifted by this share of a cell, so that round coordinates
// (0, 1.5, 2) lie inside cells: a corner near a cell's side is looked for in
// the cells on both sides, up to eight of them.
constexpr double kCellShift = 0.3718;

std::uint64_t mix(std::uint64_t h, double value)
{
    std::uint64_t bits = 0;
    value += 0.0; // -0 and 0 are one cell
    std::memcpy(&bits, &value, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// Bullet's edge tool gives every triangle to a callback together with each
// triangle whose box overlaps its own, and the callback keeps those that
// share two corners with it. Where many boxes overlap (a fan of long thin
// triangles round one corner, a disc of many slices) that is every pair of
// triangles. This shape answers the tool's questions instead: it hands the
// callback only the triangles that may share an edge with the one asked
// about, found through the cells that the edge's corners lie in. The tool
// asks about the triangles one by one in their order, each with its own box;
// a question that does not fit that pattern is answered the plain way.
class EdgeFinder : public btBvhTriangleMeshShape {
public:
    EdgeFinder(btStridingMeshInterface* mesh, const std::vector<btScalar>& vertices, const std::vector<int>& indices,
               btScalar tolerance)
        : btBvhTriangleMeshShape(mesh, true, false), vertices_(vertices), indices_(indices),
          tolerance_(double(tolerance)), cell_(8.0 * double(tolerance))
    {
        const std::size_t count = indices_.size() / 3;
        edges_.reserve(3 * count);
        for (std::size_t t = 0; t < count; ++t) {
            for (int k = 0; k < 3; ++k) {
                const btVector3 a = corner(t, k);
                const btVector3 b = corner(t, (k + 1) % 3);
                edges_.emplace_back(edgeKey(cellOf(a), cellOf(b)), std::uint32_t(t));
            }
        }
        std::sort(edges_.begin(), edges_.end());

        // Each key's run of edges, found through a table of twice as many
        // slots as there are keys (a search of the sorted list would miss the
        // cache at every step).
        std::size_t keys = 0;
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            keys += i == 0 || edges_[i].first != edges_[i - 1].first;
        }
        std::size_t size = 1;
        while (size < 2 * keys) {
            size *= 2;
        }
        runs_.assign(size, Run{});
        for (std::size_t i = 0; i < edges_.size();) {
            std::size_t end = i + 1;
            while (end < edges_.size() && edges_[end].first == edges_[i].first) {
                ++end;
            }
            std::size_t slot = edges_[i].first & (size - 1);
            while (runs_[slot].count != 0) {
                slot = (slot + 1) & (size - 1);
            }
            runs_[slot] = {edges_[i].first, std::uint32_t(i), std::uint32_t(end - i)};
            i = end;
        }
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override
    {
        const std::size_t asked = next_;
        if (asked < indices_.size() / 3) {
            btVector3 low, high;
            box(asked, low, high);
            if (low == aabbMin && high == aabbMax) {
                ++next_;
                giveNeighbours(callback, asked);
                return;
            }
        }
        giveOverlapping(callback, aabbMin, aabbMax);
    }

private:
    btVector3 corner(std::size_t triangle, int k) const
    {
        const btScalar* p = &vertices_[3 * std::size_t(indices_[3 * triangle + std::size_t(k)])];
        return btVector3(p[0], p[1], p[2]);
    }

    void box(std::size_t triangle, btVector3& low, btVector3& high) const
    {
        low = high = corner(triangle, 0);
        for (int k = 1; k < 3; ++k) {
            low.setMin(corner(triangle, k));
            high.setMax(corner(triangle, k));
        }
    }

    // A cell of the grid the corners are sorted into: whole numbers, kept as
    // doubles so that no coordinate overflows them.
    struct CellIndex {
        double c[3];
        bool operator<(const CellIndex& o) const { return std::lexicographical_compare(c, c + 3, o.c, o.c + 3); }
    };

    CellIndex cellOf(const btVector3& p) const
    {
        CellIndex cell{};
        for (int axis = 0; axis < 3; ++axis) {
            cell.c[axis] = std::floor(double(p[axis]) / cell_ + kCellShift);
        }
        return cell;
    }

    // Every cell within the tolerance of the point: one, or two along each
    // axis where the point lies near a cell's side. Returns how many. The
    // cell is eight tolerances wide, so the point's reach ends in the cell it
    // starts in or the next. Far from the origin the next cell number may be
    // the same number (whole numbers beyond 2^53 lie further apart than
    // one): the loops count cells, never step cell numbers.
    int cellsNear(const btVector3& p, CellIndex (&cells)[8]) const
    {
        double along[3][2];
        int count[3];
        for (int axis = 0; axis < 3; ++axis) {
            along[axis][0] = std::floor((double(p[axis]) - tolerance_) / cell_ + kCellShift);
            along[axis][1] = std::floor((double(p[axis]) + tolerance_) / cell_ + kCellShift);
            count[axis] = along[axis][1] != along[axis][0] ? 2 : 1;
        }
        int n = 0;
        for (int x = 0; x < count[0]; ++x) {
            for (int y = 0; y < count[1]; ++y) {
                for (int z = 0; z < count[2]; ++z) {
                    cells[n++] = {{along[0][x], along[1][y], along[2][z]}};
                }
            }
        }
        return n;
    }

    // The same for both ends of an edge, in either order.
    static std::uint64_t edgeKey(CellIndex a, CellIndex b)
    {
        if (b < a) {
            std::swap(a, b);
        }
        std::uint64_t h = 0;
        for (const CellIndex& cell : {a, b}) {
            for (double c : cell.c) {
                h = mix(h, c);
            }
        }
        return h;
    }

    void give(btTriangleCallback* callback, std::size_t triangle) const
    {
        btVector3 corners[3] = {corner(triangle, 0), corner(triangle, 1), corner(triangle, 2)};
        callback->processTriangle(corners, 0, int(triangle));
    }

    void giveNeighbours(btTriangleCallback* callback, std::size_t asked) const
    {
        std::vector<std::uint32_t>& found = found_;
        found.clear();
        for (int k = 0; k < 3; ++k) {
            CellIndex nearA[8], nearB[8];
            const int countA = cellsNear(corner(asked, k), nearA);
            const int countB = cellsNear(corner(asked, (k + 1) % 3), nearB);
            for (int i = 0; i < countA; ++i) {
                for (int j = 0; j < countB; ++j) {
                    const Run& run = runOf(edgeKey(nearA[i], nearB[j]));
                    for (std::uint32_t e = run.begin; e < run.begin + run.count; ++e) {
                        if (edges_[e].second != asked) {
                            found.push_back(edges_[e].second);
                        }
                    }
                }
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::uint32_t triangle : found) {
            give(callback, triangle);
        }
    }

    struct Run {
        std::uint64_t key = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0; // 0: an empty slot
    };

    const Run& runOf(std::uint64_t key) const
    {
        static const Run none;
        const std::size_t mask = runs_.size() - 1;
        for (std::size_t slot = key & mask; runs_[slot].count != 0; slot = (slot + 1) & mask) {
            if (runs_[slot].key == key) {
                return runs_[slot];
            }
        }
        return none;
    }

    void giveOverlapping(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const
    {
        for (std::size_t t = 0; t < indices_.size() / 3; ++t) {
            btVector3 low, high;
            box(t, low, high);
            if (TestAabbAgainstAabb2(low, high, aabbMin, aabbMax)) {
                give(callback, t);
            }
        }
    }

    const std::vector<btScalar>& vertices_;
    const std::vector<int>& indices_;
    double tolerance_;
    double cell_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> edges_; // by key: each edge of each triangle
    std::vector<Run> runs_;
    mutable std::vector<std::uint32_t> found_; // the neighbours of the triangle asked about
    mutable std::size_t next_ = 0;
};

} // namespace

void generateInternalEdgeInfo(btStridingMeshInterface& mesh, const std::vector<btScalar>& vertices,
                              const std::vector<int>& indices, btTriangleInfoMap& info)
{
    EdgeFinder finder(&mesh, vertices, indices, std::sqrt(info.m_equalVertexThreshold));
    btGenerateInternalEdgeInfo(&finder, &info);
}

} // namespace phys
