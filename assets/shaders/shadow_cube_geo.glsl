#version 430 core

layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;

uniform mat4 shadowMatrices[6];
uniform vec3 lightPos;
uniform float farPlane;

void main()
{
    // Triangles wholly outside the cube the six faces span reach no face.
    vec3 lo = min(min(gl_in[0].gl_Position.xyz, gl_in[1].gl_Position.xyz), gl_in[2].gl_Position.xyz);
    vec3 hi = max(max(gl_in[0].gl_Position.xyz, gl_in[1].gl_Position.xyz), gl_in[2].gl_Position.xyz);
    if (any(greaterThan(lo, lightPos + farPlane)) || any(lessThan(hi, lightPos - farPlane)))
        return;
    for (int face = 0; face < 6; ++face) {
        vec4 clip[3];
        for (int i = 0; i < 3; ++i)
            clip[i] = shadowMatrices[face] * gl_in[i].gl_Position;
        // Skip faces whose frustum the triangle misses entirely: most of a
        // course lies beyond the light's reach or behind a face.
        bool skip = false;
        for (int axis = 0; axis < 3; ++axis) {
            bool allBelow = true;
            bool allAbove = true;
            for (int i = 0; i < 3; ++i) {
                allBelow = allBelow && clip[i][axis] < -clip[i].w;
                allAbove = allAbove && clip[i][axis] > clip[i].w;
            }
            skip = skip || allBelow || allAbove;
        }
        if (skip)
            continue;
        for (int i = 0; i < 3; ++i) {
            gl_Layer = face;
            gl_Position = clip[i];
            EmitVertex();
        }
        EndPrimitive();
    }
}
