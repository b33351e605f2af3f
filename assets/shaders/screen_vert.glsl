#version 430 core

// The full-screen quad: its corners already are clip-space positions.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;

out vec2 uv;

void main()
{
    uv = aUv;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
