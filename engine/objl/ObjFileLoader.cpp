#include "engine/objl/ObjFileLoader.h"

namespace objl {

ObjFileLoader::~ObjFileLoader()
{
    meshes.clear();
}

bool ObjFileLoader::readObjFile(const std::string&)
{
    return false;
}

bool ObjFileLoader::readMaterialLibrary(const std::string&)
{
    return false;
}

bool ObjFileLoader::buildFaceVertices(std::vector<Vertex>& out, const std::vector<Vector3>&,
                                      const std::vector<Vector2>&, const std::vector<Vector3>&, std::string)
{
    out.clear();
    return false;
}

void ObjFileLoader::triangulate(std::vector<uint32_t>&, const std::vector<Vertex>&)
{
}

} // namespace objl
