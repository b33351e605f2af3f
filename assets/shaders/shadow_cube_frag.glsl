#version 430 core

// Depth only: each face keeps its ordinary perspective depth, from which the
// lit shader recovers the distance along the face's axis. Leaving the depth
// to the fixed function keeps the early depth test.
void main()
{
}
