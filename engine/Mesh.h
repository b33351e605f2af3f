#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float TWO_PI = 2.0f * PI;

// Indexed triangle geometry in main memory plus the GL objects that hold it on
// the GPU. Created through std::make_shared and never copied.
//
// Vertex attribute locations shared with every shader: 0 position, 1 normal,
// 2 texture coordinate, 3 tangent; for instanced meshes 3 to 6 the instance
// matrix columns and 7 the instance colour.
class Mesh {
public:
    Mesh() = default;
    // Releases every GL object the mesh owns (instance buffers included); the
    // GL calls are skipped unless the context they were made in is current.
    ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // The generators and loadObj build CPU data only and need no GL context.
    [[nodiscard]] static std::shared_ptr<Mesh> createBox(float halfX, float halfY, float halfZ);
    [[nodiscard]] static std::shared_ptr<Mesh> createQuad(float width, float height);
    [[nodiscard]] static std::shared_ptr<Mesh> createSphere(float radius, unsigned stacks, unsigned slices);
    [[nodiscard]] static std::shared_ptr<Mesh> createCylinder(float height, float radius, unsigned segments);
    // The whole OBJ file becomes one mesh; a missing file gives empty lists.
    [[nodiscard]] static std::shared_ptr<Mesh> loadObj(const std::string& path);

    // One tangent per triangle, stored at its three vertices (the last
    // triangle through a vertex wins); trailing indices are ignored.
    void computeTangents();

    // GL buffers and vertex arrays currently owned by meshes, for leak checks.
    [[nodiscard]] static int liveBufferCount();
    [[nodiscard]] static int liveVertexArrayCount();

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec3> tangents;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
    // The file a loaded mesh was read from; empty for generated meshes.
    std::string source;

    GLuint vao = 0;
    GLuint positionBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint tangentBuffer = 0;
    GLuint uvBuffer = 0;
    GLuint instanceMatrixBuffer = 0;
    GLuint instanceColorBuffer = 0;

    enum class Upload { None, Plain, Instanced };
    // Which upload function filled the GL objects above.
    Upload uploaded = Upload::None;

private:
    friend void uploadMesh(std::shared_ptr<Mesh> mesh);
    friend void uploadInstancedMesh(std::shared_ptr<Mesh> mesh);
    void releaseGl();

    // The context the GL objects were made in; they are deleted only while it is current.
    const void* owner = nullptr;
};

// Uploads for ordinary drawing. A mesh shared by several objects is uploaded
// once; later calls reuse the same GL objects.
void uploadMesh(std::shared_ptr<Mesh> mesh);
// Uploads for instanced drawing, with instance buffers sized for one instance.
void uploadInstancedMesh(std::shared_ptr<Mesh> mesh);
