/*
 * Builds indexed triangle meshes on the CPU (box, quad, UV sphere, capped cylinder, OBJ file),
 * fills in per-vertex tangents, and uploads them to OpenGL as plain or instanced vertex arrays.
 * Every factory goes through makeMesh, which moves the lists into a new shared Mesh and then
 * computes tangents. The two upload functions first release whatever GL names the mesh held,
 * record the current context as owner, and rebuild. releaseGl deletes names only while that
 * owner's context is current. File-wide counters follow the names held by all meshes together.
 */
#include "engine/Mesh.h"

#include "engine/Utils.h"
#include "engine/objl/ObjFileLoader.h"
#include "framework/DataFile.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Raised for each non-zero name created and lowered in releaseGl even when the context is gone, so
// they count names held by meshes rather than live GL objects.
int liveBuffers = 0;
int liveVertexArrays = 0;

// The position, normal and uv lists are expected to run in parallel; tangents are computed only
// after the lists have moved into the mesh.
std::shared_ptr<Mesh> makeMesh(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                               std::vector<glm::vec2> uvs, std::vector<uint32_t> indices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = std::move(positions);
    mesh->uvs = std::move(uvs);
    mesh->normals = std::move(normals);
    mesh->indices = std::move(indices);
    mesh->computeTangents();
    return mesh;
}

// Direct state access creates the buffer object at once; older drivers only
// have the generate form, which serves the same bind-and-fill use.
GLuint newBuffer() {
    // glCreateBuffers is a loaded function pointer, which is null when the driver lacks direct
    // state access.
    GLuint name = 0;
    if (glCreateBuffers != nullptr) {
        glCreateBuffers(1, &name);
    } else {
        glGenBuffers(1, &name);
    }
    // A zero name means creation failed and is not counted.
    if (name != 0) {
        ++liveBuffers;
    }
    return name;
}

GLuint newVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    if (name != 0) {
        ++liveVertexArrays;
    }
    return name;
}

// Expects the target vertex array to be bound. It sets up a tightly packed float attribute at a
// fixed location from the whole vector.
template <typename T>
void fillAttribute(GLuint buffer, GLuint location, GLint components, const std::vector<T>& values) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void fillIndices(GLuint buffer, const std::vector<uint32_t>& indices) {
    // Bound while the vertex array is bound, so the vertex array records it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

// The vertex array is unbound first. Unbinding the element buffer while it is still bound would
// erase the index buffer it recorded.
void unbindAll() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

// Logs the vertex count, then gives back the GL names.
Mesh::~Mesh() {
    std::printf("[Mesh] Deleting %d VBOS with total %d \n", 5, int(positions.size()));
    releaseGl();
}

// Every name is zeroed and counted down whether or not it could be deleted. Clearing uploaded and
// owner makes the next upload rebuild everything.
void Mesh::releaseGl() {
    // The full-screen quad outlives the window at shut-down; its names died
    // with the context, and GL must not be called without one (nor may the
    // same names be deleted in some other context).
    const bool contextCurrent = owner != nullptr && glfwGetCurrentContext() == owner;
    for (GLuint* name : {&positionBuffer, &normalBuffer, &tangentBuffer, &uvBuffer, &indexBuffer,
                         &instanceMatrixBuffer, &instanceColorBuffer}) {
        if (*name != 0) {
            if (contextCurrent) {
                glDeleteBuffers(1, name);
            }
            *name = 0;
            --liveBuffers;
        }
    }
    if (vao != 0) {
        if (contextCurrent) {
            glDeleteVertexArrays(1, &vao);
        }
        vao = 0;
        --liveVertexArrays;
    }
    uploaded = Upload::None;
    owner = nullptr;
}

int Mesh::liveBufferCount() {
    return liveBuffers;
}

int Mesh::liveVertexArrayCount() {
    return liveVertexArrays;
}

// Gives each face its own four vertices (24 in all), so faces carry their own normals and uvs. The
// unit box spans -1 to +1 and is scaled by the half extents: createBox(5, 0.5, 3) spans x from -5
// to 5, y from -0.5 to 0.5 and z from -3 to 3.
std::shared_ptr<Mesh> Mesh::createBox(float halfX, float halfY, float halfZ) {
    // Faces -y, +y, -x, +x, -z, +z; within a face the two varying coordinates
    // run (-1,-1), (-1,+1), (+1,-1), (+1,+1).
    struct Face {
        int axis;     // the face's fixed axis
        float sign;   // which side of it
        int first;    // axis of the first varying coordinate
        int second;   // axis of the second
    };
    static constexpr std::array<Face, 6> faces{{
        {1, -1.0f, 0, 2}, {1, 1.0f, 0, 2}, {0, -1.0f, 1, 2}, {0, 1.0f, 1, 2}, {2, -1.0f, 0, 1}, {2, 1.0f, 0, 1},
    }};
    // Corner k of a face also takes uv k, so the (-1,-1) corner gets uv (0,0).
    static constexpr std::array<glm::vec2, 4> corners{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
    static constexpr std::array<glm::vec2, 4> faceUvs{{{0, 0}, {0, 1}, {1, 0}, {1, 1}}};

    const glm::mat4 scaleMat = glm::scale(glm::mat4(1.0f), glm::vec3(halfX, halfY, halfZ));
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    for (const Face& face : faces) {
        glm::vec3 normal(0.0f);
        normal[face.axis] = face.sign;
        for (size_t k = 0; k < corners.size(); ++k) {
            glm::vec3 p(0.0f);
            p[face.axis] = face.sign;
            p[face.first] = corners[k].x;
            p[face.second] = corners[k].y;
            positions.push_back(glm::vec3(scaleMat * glm::vec4(p, 1.0f)));
            normals.push_back(normal);
            uvs.push_back(faceUvs[k]);
        }
    }
    // Face 0's first triangle 0,2,1 has edges (2,0,0) and (0,0,2) from vertex 0, whose cross
    // product (0,-4,0) points out along the face normal -y.
    std::vector<uint32_t> indices{0,  2,  1,  2,  3,  1,  4,  5,  6,  6,  5,  7,  10, 8,  11, 11, 8,  9,
                                  14, 15, 12, 15, 13, 12, 17, 19, 18, 17, 18, 16, 21, 20, 23, 23, 20, 22};
    return makeMesh(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

// Centred on the origin in the z = 0 plane, with uv (0,0) at the (-w,-h) corner.
std::shared_ptr<Mesh> Mesh::createQuad(float width, float height) {
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    std::vector<glm::vec3> positions{{-w, -h, 0}, {-w, h, 0}, {w, -h, 0}, {w, h, 0}};
    // The normal points to -z although both triangles face +z; screen passes ignore it.
    std::vector<glm::vec3> normals(4, glm::vec3(0, 0, -1));
    std::vector<glm::vec2> uvs{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    std::vector<uint32_t> indices{0, 2, 1, 1, 2, 3};
    return makeMesh(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

// A zero stack or slice count yields a mesh with empty lists.
std::shared_ptr<Mesh> Mesh::createSphere(float radius, unsigned stacks, unsigned slices) {
    if (stacks == 0 || slices == 0) {
        return makeMesh({}, {}, {}, {});
    }
    // With 32 stacks and 32 slices: S = 33, R = 31, T = 1023 ring vertices, and bottomIndex =
    // 1056. The top pole row then takes indices 1023 to 1055 and the bottom row 1056 to 1088,
    // giving 1089 vertices in all.
    const unsigned S = slices + 1; // vertices per ring; the last repeats the first
    const unsigned R = stacks - 1; // rings between the poles
    const float lonStep = TWO_PI / float(slices);
    const float latStep = PI / float(stacks);
    const uint32_t T = R * S;
    const uint32_t bottomIndex = T + S;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
    positions.reserve(size_t(R + 2) * S);
    normals.reserve(size_t(R + 2) * S);
    uvs.reserve(size_t(R + 2) * S);
    indices.reserve(size_t(6) * S * R);

    for (unsigned i = 0; i < R; ++i) {
        // Ring i lies at latitude -π/2 + (i + 1)·π/stacks, so the rings stop one step short of
        // each pole.
        const float latitude = float(-PI / 2.0 + (i + 1) * latStep);
        for (unsigned j = 0; j <= slices; ++j) {
            const float longitude = float(j) * lonStep;
            positions.push_back(orbitPosition(longitude, latitude, radius));
            normals.push_back(orbitPosition(longitude, latitude, 1.0f));
            uvs.emplace_back(float(j) / float(S), float(i) / float(R));

            const uint32_t cur = i * S + j;
            // For the last column, j = slices, the modulo wraps next back to column 0 of the same
            // ring.
            const uint32_t next = i * S + (j + 1) % S;
            // The lowest ring fans to the single vertex bottomIndex, the first of the bottom pole
            // row.
            if (i == 0) {
                indices.insert(indices.end(), {bottomIndex, cur, next});
            }
            // The highest ring fans to the top pole vertex of its own column, T + j. Every other
            // ring gets two triangles per column to the ring above, at cur + S. With 2 stacks the
            // one ring gets both fans and no quads; with 1 stack there are no rings and no
            // indices.
            if (i == R - 1) {
                indices.insert(indices.end(), {next, cur, T + j});
            } else {
                indices.insert(indices.end(), {next, cur, cur + S, next + S, next, cur + S});
            }
        }
    }
    const glm::vec3 top(0.0f, radius, 0.0f);
    const glm::vec3 bottom(0.0f, -radius, 0.0f);
    // Both pole rows repeat the pole point once per column so that each column has its own uv; the
    // top row gets v = 1 and the bottom row v = 0.
    for (const auto& [pole, v] : {std::pair{top, 1.0f}, std::pair{bottom, 0.0f}}) {
        for (unsigned k = 0; k <= slices; ++k) {
            positions.push_back(pole);
            normals.push_back(glm::normalize(pole));
            uvs.emplace_back(float(k) / float(S), v);
        }
    }
    return makeMesh(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

// Vertices 0 and 1 are the top and bottom cap centres. Each step then adds four vertices: top rim
// and bottom rim for the caps (vertical normals, disc uvs), and the same two points again for the
// side (radial normal, u along the seam). A step count of zero yields empty lists.
std::shared_ptr<Mesh> Mesh::createCylinder(float height, float radius, unsigned segments) {
    if (segments == 0) {
        return makeMesh({}, {}, {}, {});
    }
    const float h = height / 2.0f;
    std::vector<glm::vec3> positions{{0, h, 0}, {0, -h, 0}};
    std::vector<glm::vec3> normals{{0, 1, 0}, {0, -1, 0}};
    std::vector<glm::vec2> uvs{{0.5f, 0.5f}, {0.5f, 0.5f}};
    std::vector<uint32_t> indices;
    // The segments + 1 steps repeat the first rim point at angle 2π, so the side's u runs from 0
    // to 1 without wrapping.
    for (unsigned i = 0; i <= segments; ++i) {
        const float a = float(i) / float(segments) * TWO_PI;
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float u = float(i) / float(segments);
        const glm::vec2 capUv(c / 2.0f + 0.5f, s / 2.0f + 0.5f);
        const glm::vec3 side = glm::normalize(glm::vec3(c * radius, 0.0f, s * radius));
        positions.insert(positions.end(), {{radius * c, h, radius * s},
                                           {radius * c, -h, radius * s},
                                           {radius * c, h, radius * s},
                                           {radius * c, -h, radius * s}});
        normals.insert(normals.end(), {{0, 1, 0}, {0, -1, 0}, side, side});
        uvs.insert(uvs.end(), {capUv, capUv, {u, 0.0f}, {u, 1.0f}});
        if (i < segments) {
            // A is step i's top cap rim vertex and A + 4 the next step's. Each step adds the top
            // cap triangle (A, 0, A+4), the bottom cap triangle (A+1, A+5, 1) and two side
            // triangles. For i = 0 the top triangle is 2, 0, 6, whose edges (-r,0,0) and
            // (r(c-1),0,rs) cross to (0, r²s, 0), pointing up for small angles.
            const uint32_t A = 4 * i + 2;
            indices.insert(indices.end(),
                           {A, 0, A + 4, A + 1, A + 5, 1, A + 7, A + 3, A + 2, A + 6, A + 7, A + 2});
        }
    }
    return makeMesh(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

// The failure message also names the case of an empty refusal text. After a failure the code goes
// on with whatever lists the loader holds.
std::shared_ptr<Mesh> Mesh::loadObj(const std::string& path) {
    // The whole file becomes one mesh; a file that cannot be read leaves the
    // lists empty, and such a mesh draws nothing.
    objl::ObjFileLoader loader;
    std::string refusal;
    if (!loader.readObjFile(path, &refusal)) {
        std::printf("[Mesh] Could not load model '%s': %s; it draws nothing\n", loggedName(path).c_str(),
                    refusal.empty() ? "missing file or no faces" : refusal.c_str());
    }
    // Only the combined lists become the mesh: the loader's copies of them
    // per object go before the mesh's lists are made.
    std::vector<objl::Mesh>().swap(loader.meshes);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    positions.reserve(loader.vertices.size());
    normals.reserve(loader.vertices.size());
    uvs.reserve(loader.vertices.size());
    for (const objl::Vertex& v : loader.vertices) {
        positions.emplace_back(v.position.x, v.position.y, v.position.z);
        normals.emplace_back(v.normal.x, v.normal.y, v.normal.z);
        uvs.emplace_back(v.textureCoordinate.x, v.textureCoordinate.y);
    }
    // The loader's index list is moved in, not copied. The path is recorded even when loading
    // failed.
    auto mesh = makeMesh(std::move(positions), std::move(normals), std::move(uvs), std::move(loader.indices));
    mesh->source = path;
    return mesh;
}

// Each triangle's tangent is written to its three vertices, so at a shared vertex the last
// triangle listed wins rather than an average. Vertices in no triangle keep zero, a triangle with
// an index past the positions or uvs is skipped, and one or two trailing indices are ignored. The
// tangent is not normalised: the quad's triangle 0,2,1 has edges (2w,0,0) and (0,2h,0) with uv
// steps (1,0) and (0,1), giving f = 1 and tangent (2w,0,0).
void Mesh::computeTangents() {
    tangents.resize(positions.size(), glm::vec3(0.0f));
    const size_t vertexCount = std::min(positions.size(), uvs.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i];
        const uint32_t b = indices[i + 1];
        const uint32_t c = indices[i + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            continue;
        }
        const glm::vec3 edge1 = positions[b] - positions[a];
        const glm::vec3 edge2 = positions[c] - positions[a];
        const glm::vec2 deltaUV1 = uvs[b] - uvs[a];
        const glm::vec2 deltaUV2 = uvs[c] - uvs[a];
        // Collinear uv steps make the denominator zero, so f and the tangent become non-finite.
        const float f = 1.0f / (deltaUV1.x * deltaUV2.y - deltaUV2.x * deltaUV1.y);
        const glm::vec3 tangent = f * (deltaUV2.y * edge1 - deltaUV1.y * edge2);
        tangents[a] = tangent;
        tangents[b] = tangent;
        tangents[c] = tangent;
    }
}

// A mesh last uploaded for instancing, or in another context, is released and rebuilt. Alternating
// plain and instanced uploads of one mesh therefore rebuilds it each time.
void uploadMesh(std::shared_ptr<Mesh> mesh) {
    // Objects sharing a mesh all upload it; the data never changes after
    // creation, so the first upload in the current context serves them all.
    if (!mesh || (mesh->uploaded == Mesh::Upload::Plain && mesh->owner == glfwGetCurrentContext())) {
        return;
    }
    // Runs before owner is replaced, so the old names are deleted only if their own context is
    // current.
    mesh->releaseGl();
    mesh->owner = glfwGetCurrentContext();
    mesh->positionBuffer = newBuffer();
    mesh->normalBuffer = newBuffer();
    mesh->tangentBuffer = newBuffer();
    mesh->uvBuffer = newBuffer();
    mesh->indexBuffer = newBuffer();
    mesh->vao = newVertexArray();

    // Binding the vertex array before filling makes it record every attribute and the index
    // buffer.
    glBindVertexArray(mesh->vao);
    // Fixed locations: 0 position, 1 normal, 2 uv and 3 tangent; the shaders' inputs have to
    // match.
    fillAttribute(mesh->positionBuffer, 0, 3, mesh->positions);
    fillAttribute(mesh->normalBuffer, 1, 3, mesh->normals);
    fillAttribute(mesh->uvBuffer, 2, 2, mesh->uvs);
    fillAttribute(mesh->tangentBuffer, 3, 3, mesh->tangents);
    fillIndices(mesh->indexBuffer, mesh->indices);
    unbindAll();
    mesh->uploaded = Mesh::Upload::Plain;
}

// The instanced layout has no tangents. Locations 3 to 6 take the four columns of a per-instance
// matrix and location 7 a per-instance colour.
void uploadInstancedMesh(std::shared_ptr<Mesh> mesh) {
    if (!mesh || (mesh->uploaded == Mesh::Upload::Instanced && mesh->owner == glfwGetCurrentContext())) {
        return;
    }
    mesh->releaseGl();
    mesh->owner = glfwGetCurrentContext();
    mesh->positionBuffer = newBuffer();
    mesh->normalBuffer = newBuffer();
    mesh->uvBuffer = newBuffer();
    mesh->indexBuffer = newBuffer();
    mesh->instanceMatrixBuffer = newBuffer();
    mesh->instanceColorBuffer = newBuffer();
    mesh->vao = newVertexArray();

    glBindVertexArray(mesh->vao);
    fillAttribute(mesh->positionBuffer, 0, 3, mesh->positions);
    // Divisor 0 keeps these attributes per vertex, as the per-instance attributes set up below use
    // divisor 1.
    glVertexAttribDivisor(0, 0);
    fillAttribute(mesh->normalBuffer, 1, 3, mesh->normals);
    glVertexAttribDivisor(1, 0);
    fillAttribute(mesh->uvBuffer, 2, 2, mesh->uvs);
    glVertexAttribDivisor(2, 0);
    fillIndices(mesh->indexBuffer, mesh->indices);

    // Room for one instance; the particle systems respecify the storage for
    // all their instances whenever they draw.
    glBindBuffer(GL_ARRAY_BUFFER, mesh->instanceMatrixBuffer);
    // 64 bytes with no data, enough for a single matrix.
    glBufferData(GL_ARRAY_BUFFER, sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
    for (GLuint c = 0; c < 4; ++c) {
        // A mat4 occupies four vec4 attribute slots. The stride is 64 bytes and column c sits at
        // byte offset 16·c, read at location 3 + c.
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(sizeof(glm::vec4) * c));
        glEnableVertexAttribArray(3 + c);
        glVertexAttribDivisor(3 + c, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, mesh->instanceColorBuffer);
    // One vec3 of 12 bytes, tightly packed, advanced once per instance.
    glBufferData(GL_ARRAY_BUFFER, sizeof(glm::vec3), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(7, 1);
    unbindAll();
    mesh->uploaded = Mesh::Upload::Instanced;
}
