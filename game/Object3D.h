#pragma once

#include "engine/Material.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

class Mesh;
class Shader;

namespace phys {
class Actor;
struct ContactPair;
} // namespace phys

// While a shadow pass draws the scene, every Object3D draws with this program
// instead of its own; null otherwise.
extern Shader* overrideShader;

// A drawable, pickable game object, optionally tied to one physics actor whose
// pose it takes at every draw. The actor is owned by the object.
class Object3D : public Object {
public:
    // Uploads the mesh for drawing.
    Object3D(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);
    // No mesh and no upload: for objects that set up their drawing themselves.
    Object3D();
    // Releases the actor and deletes the children that are Object3Ds.
    ~Object3D() override;

    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    void draw(glm::mat4 parent) override;
    [[nodiscard]] std::string getName() override;

    // This object's actor touches other's; isFirst tells whether this object's
    // actor is the pair's first, the one the contact normals push away.
    virtual void onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst);
    // Mouse button 0 went down, went up, or the cursor rests on the object.
    virtual void onClick();
    virtual void onRelease();
    virtual void onHover();

    // Takes ownership of the actor and links it back to this object.
    void setActor(phys::Actor* a);
    // Takes the actor out of the world: no more collisions, no more picking.
    void releaseActor();
    void setName(const std::string& newName);

    [[nodiscard]] phys::Actor* getActor() const { return actor; }
    [[nodiscard]] Material& getMaterial() { return material; }
    [[nodiscard]] const Material& getMaterial() const { return material; }
    [[nodiscard]] Shader* getShader() const { return shader; }
    [[nodiscard]] const std::shared_ptr<Mesh>& getMesh() const { return mesh; }

protected:
    std::string name;
    Shader* shader = nullptr;
    std::shared_ptr<Mesh> mesh;
    phys::Actor* actor = nullptr;
    Material material;
};
