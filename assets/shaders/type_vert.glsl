#version 430 core

layout(location = 0) in vec4 aVertex; // xy position, zw texture coordinate

uniform mat4 projection;

out vec2 uv;

void main()
{
    uv = aVertex.zw;
    gl_Position = projection * vec4(aVertex.xy, 0.0, 1.0);
}
