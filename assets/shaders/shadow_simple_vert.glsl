#version 430 core

layout(location = 0) in vec3 aPosition;

uniform mat4 model;
uniform mat4 viewProj;

void main()
{
    gl_Position = viewProj * model * vec4(aPosition, 1.0);
}
