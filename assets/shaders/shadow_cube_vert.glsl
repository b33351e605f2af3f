#version 430 core

layout(location = 0) in vec3 aPosition;

uniform mat4 model;

void main()
{
    // World space; the geometry stage projects into each cube face.
    gl_Position = model * vec4(aPosition, 1.0);
}
