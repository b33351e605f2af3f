#!/usr/bin/env python3
"""Writes the game's models to assets/objects/.

    ball.obj, ball.mtl  UV sphere of radius 0.3, the ball's collision radius.
    test.obj            Cube of half extent 1.5 with quad faces. Level 1 stands
                        it on its slabs by that size (centre 1.5 above the top),
                        and its sliding blocks collide as boxes of the same size.
    ramp.obj            The kicker ramp of levels 3 and 5.
    arrow.obj           The arrow of levels 1, 3 and 4.

Every mesh is closed, its faces run counter-clockwise seen from outside and
every corner is written as v/vt/vn, so the loader takes all three attributes
from the file and the physics can cook it as a solid.

The ramp, in the game's terms
-----------------------------
Where it sits. Level 3 puts each ramp's origin 0.1265 below the top of its
slab, 2 units to the +z side of the slab's centre line and 5.5 to 10.6 units
before the slab's far end. Level 5 puts its ramp 0.567 below the top of slab 5,
1.5 units to the +z side and 2.28 units beyond that slab's far end, over the
gap. So the model lies 2 units towards -z from its origin (RAMP_Z_CENTRE), on
the course's centre line; its lip is only RAMP_FRONT = 1 ahead of the origin,
so in level 3 it ends on the slab; and it reaches 11 units back, so that in
level 5 its surface rises out of slab 5 about 7 units before the slab's edge
(the ball rolls onto it instead of dropping into the gap). Its lowest part is
hidden in the slab.

What it must do. Unclicked, a ramp is ground. Clicked, it is an accelerator:
each physics step in which the ball touches it raises the ball's speed by 0.5,
and the forward push (speed / 15 per frame) and the x velocity limit follow the
speed. So the ball leaves the lip at about 5 + 0.5 * (steps on the ramp) and
keeps that speed in the air (sideways speed up to 0.6 of it) until it touches
ground again. From the lip the ball must land on the next slab, before the
next ramp, with its sideways steering done by then:
  level 3: 72 to 100 units on at the same height, 63 to 81 units on and 7.6
  higher (and 36 units sideways), 94 to 125 on and 19.5 lower, 38 to 70 on and
  13.1 higher, 79 units or more on and 3.6 lower (the goal is on that slab);
  level 5: 50 to 71 units on and 9.6 higher (the wall on the way is clicked
  away).
Such flights need about 23 units/s and a launch about 30 degrees up. A ramp
12 long with its lip 7.6 high (a 32.7 degree slope, under the 36.9 degrees up
to which the ball counts as grounded) gives, with the game stepping once per
frame at 60 frames/s, 37 steps of acceleration: 23.5 units/s at the lip. The
ball then lands 85, 73, 106, 62 and 90 units on in level 3 and 64 in level 5:
the player clicks each ramp before the ball gets there, steers towards the
next slab in the air and does not jump (a jump at the lip flies too far).
Each landing still succeeds with the launch speed 1 lower or 2 higher.
The last 0.6 units before the lip turn down by 12 degrees in three facets:
over a sharp lip edge the ball was kicked up by between 0 and 5 units/s
depending on where in a physics step it crossed the edge; the facets make the
launch the same every time.

The arrow, in the game's terms
------------------------------
A flat arrow in the y-z plane pointing along +y, its tail at the origin, thin
along x: the follow camera looks along +x and sees it whole. Level 3 stands
five of them beside the course, turned about x so that they point (up, down,
left, right on the screen) towards the next slab; with the tail at the origin
each one reaches away from the course and never blocks the ball's way. Levels
1 and 4 draw it at scale 0.3, 3 units above each swipe gate, bobbing along the
swipe direction, where it is ARROW_LENGTH * 0.3 tall. The closing scene does
not use it; its blocks are test.obj cubes, drawn at the cube's own size over
collision boxes of half extent 1 (that scene is only a backdrop).
"""

import math
import os
import sys

BALL_RADIUS = 0.3
BALL_STACKS = 16
BALL_SLICES = 32

CUBE_HALF = 1.5

# Ramp profile along x (local): a straight slope from its back edge (height 0)
# to the lip RAMP_LENGTH further on at x = RAMP_FRONT, RAMP_HEIGHT high; over
# the last RAMP_LIP_ROUNDING the surface turns down by RAMP_LIP_TURN degrees in
# RAMP_LIP_FACETS facets. A vertical front face and a flat bottom close it.
RAMP_LENGTH = 12.0
RAMP_HEIGHT = 7.6
RAMP_FRONT = 1.0
RAMP_LIP_ROUNDING = 0.6
RAMP_LIP_TURN = 12.0
RAMP_LIP_FACETS = 3
RAMP_Z_CENTRE = -2.0
RAMP_HALF_WIDTH = 2.5

ARROW_LENGTH = 6.0
ARROW_HEAD_LENGTH = 2.4
ARROW_HEAD_HALF_WIDTH = 1.5
ARROW_SHAFT_HALF_WIDTH = 0.5
ARROW_HALF_THICKNESS = 0.25


class ObjWriter:
    """Collects positions, texture coordinates, normals and faces of one model."""

    def __init__(self, name):
        self.name = name
        self.positions = []
        self.uvs = []
        self.normals = []
        self.faces = []  # lists of (position, uv, normal) index triples, 0-based
        self.index = {}

    def add(self, table, value):
        """Appends a value to one of the three tables unless it is there already."""
        key = (id(table), tuple(fmt(c) for c in value))
        if key not in self.index:
            table.append(value)
            self.index[key] = len(table) - 1
        return self.index[key]

    def face(self, corners):
        self.faces.append(corners)

    def flat_face(self, points, uvs):
        """A planar face with one normal, from points counter-clockwise seen from outside."""
        n = normalize(cross(sub(points[1], points[0]), sub(points[-1], points[0])))
        ni = self.add(self.normals, n)
        corners = []
        for p, t in zip(points, uvs):
            corners.append((self.add(self.positions, p), self.add(self.uvs, t), ni))
        self.face(corners)

    def text(self, header, mtllib=None, material=None):
        lines = ["# " + line for line in header]
        if mtllib:
            lines.append("mtllib " + mtllib)
        lines.append("o " + self.name)
        lines += ["v %s %s %s" % tuple(fmt(c) for c in p) for p in self.positions]
        lines += ["vt %s %s" % tuple(fmt(c) for c in t) for t in self.uvs]
        lines += ["vn %s %s %s" % tuple(fmt(c) for c in n) for n in self.normals]
        if material:
            lines.append("usemtl " + material)
        for f in self.faces:
            lines.append("f " + " ".join("%d/%d/%d" % (p + 1, t + 1, n + 1) for p, t, n in f))
        return "\n".join(lines) + "\n"


def fmt(x):
    s = "%.6f" % x
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return (a[0] / length, a[1] / length, a[2] / length)


def ball():
    """UV sphere. Positions and normals are shared; the texture coordinates of
    the seam column are doubled so that the texture wraps once around."""
    obj = ObjWriter("Ball")
    point = {}
    for i in range(BALL_STACKS + 1):
        lat = -math.pi / 2 + math.pi * i / BALL_STACKS
        for j in range(BALL_SLICES):
            lon = 2 * math.pi * j / BALL_SLICES
            # Longitude runs from +x towards -z, so that rings wind counter-clockwise seen from outside.
            n = (math.cos(lat) * math.cos(lon), math.sin(lat), -math.cos(lat) * math.sin(lon))
            if i in (0, BALL_STACKS):
                if j > 0:
                    point[i, j] = point[i, 0]
                    continue
                n = (0.0, -1.0 if i == 0 else 1.0, 0.0)
            point[i, j] = (obj.add(obj.positions, tuple(BALL_RADIUS * c for c in n)), obj.add(obj.normals, n))
        point[i, BALL_SLICES] = point[i, 0]
    corner = {}
    for i in range(BALL_STACKS + 1):
        for j in range(BALL_SLICES + 1):
            p, n = point[i, j]
            corner[i, j] = (p, obj.add(obj.uvs, (j / BALL_SLICES, i / BALL_STACKS)), n)
    for i in range(BALL_STACKS):
        for j in range(BALL_SLICES):
            a, b = corner[i, j], corner[i, j + 1]
            c, d = corner[i + 1, j + 1], corner[i + 1, j]
            if i > 0:
                obj.face([a, b, c])
            if i < BALL_STACKS - 1:
                obj.face([a, c, d])
    return obj


def cube():
    obj = ObjWriter("Cube")
    h = CUBE_HALF
    square = [(0, 0), (1, 0), (1, 1), (0, 1)]
    # Each face: outward axis, then two in-plane axes u, v with u x v = axis.
    for axis, u, v in [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                       ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                       ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]:
        points = []
        for su, sv in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
            points.append(tuple(h * (axis[k] + su * u[k] + sv * v[k]) for k in range(3)))
        obj.flat_face(points, square)
    return obj


def prism(name, outline, x0, x1, uv_scale):
    """Extrudes an outline in the z-y plane between x0 and x1. The outline is
    given as (z, y) points, counter-clockwise seen from +x, together with the
    triangles that fill it (index triples in the same turn)."""
    points, triangles = outline
    obj = ObjWriter(name)

    def at(x, zy):
        return (x, zy[1], zy[0])

    def uv(zy):
        return (zy[0] * uv_scale, zy[1] * uv_scale)

    for tri in triangles:
        obj.flat_face([at(x1, points[k]) for k in tri], [uv(points[k]) for k in tri])
        obj.flat_face([at(x0, points[k]) for k in reversed(tri)], [uv(points[k]) for k in reversed(tri)])
    count = len(points)
    for k in range(count):
        p, q = points[k], points[(k + 1) % count]
        length = math.hypot(q[0] - p[0], q[1] - p[1]) * uv_scale
        width = (x1 - x0) * uv_scale
        # Two triangles per side, so no side relies on the loader's quad splitting.
        quad = [at(x0, p), at(x0, q), at(x1, q), at(x1, p)]
        tex = [(0, 0), (length, 0), (length, width), (0, width)]
        obj.flat_face([quad[0], quad[1], quad[2]], [tex[0], tex[1], tex[2]])
        obj.flat_face([quad[0], quad[2], quad[3]], [tex[0], tex[2], tex[3]])
    return obj


def ramp_profile():
    """(x, height) points of the riding surface, from the back edge to the lip:
    a straight slope, then a few facets that turn the surface down a little, so
    that the ball leaves the lip the same way whatever its position in the
    physics step (a sharp lip edge kicks it up by a varying amount)."""
    def profile(slope):
        x, h = RAMP_FRONT - RAMP_LENGTH, 0.0
        points = [(x, h)]
        x += RAMP_LENGTH - RAMP_LIP_ROUNDING
        h += (RAMP_LENGTH - RAMP_LIP_ROUNDING) * math.tan(slope)
        points.append((x, h))
        for k in range(1, RAMP_LIP_FACETS + 1):
            step = RAMP_LIP_ROUNDING / RAMP_LIP_FACETS
            x += step
            h += step * math.tan(slope - math.radians(RAMP_LIP_TURN) * k / RAMP_LIP_FACETS)
            points.append((x, h))
        return points

    # The slope that brings the lip to RAMP_HEIGHT, found by bisection.
    low, high = 0.0, math.pi / 2 - 0.01
    for _ in range(60):
        middle = (low + high) / 2
        low, high = (middle, high) if profile(middle)[-1][1] < RAMP_HEIGHT else (low, middle)
    points = profile(low)
    points[-1] = (RAMP_FRONT, RAMP_HEIGHT)
    return points


def ramp():
    """The profile extruded across z, closed by a flat bottom and a vertical front face."""
    obj = ObjWriter("Ramp")
    z0, z1 = RAMP_Z_CENTRE - RAMP_HALF_WIDTH, RAMP_Z_CENTRE + RAMP_HALF_WIDTH
    profile = ramp_profile()
    back, corner = profile[0], (RAMP_FRONT, 0.0)
    s = 0.25

    def p(xy, z):
        return (xy[0], xy[1], z)

    def uv(xy):
        return (xy[0] * s, xy[1] * s)

    # Side faces: fans from the bottom corner under the lip, which sees the whole profile.
    for a, b in zip(profile, profile[1:]):
        obj.flat_face([p(corner, z1), p(b, z1), p(a, z1)], [uv(corner), uv(b), uv(a)])
        obj.flat_face([p(corner, z0), p(a, z0), p(b, z0)], [uv(corner), uv(a), uv(b)])
    depth = (z1 - z0) * s
    top = profile[-1]
    strips = [(p(a, z1), p(b, z1), p(b, z0), p(a, z0), math.hypot(b[0] - a[0], b[1] - a[1]) * s)
              for a, b in zip(profile, profile[1:])]
    strips.append((p(back, z0), p(corner, z0), p(corner, z1), p(back, z1), (RAMP_FRONT - back[0]) * s))
    strips.append((p(corner, z0), p(top, z0), p(top, z1), p(corner, z1), top[1] * s))
    # Riding surface, flat bottom and front face, each quad as two triangles.
    for a, b, c, d, length in strips:
        tex = [(0, 0), (length, 0), (length, depth), (0, depth)]
        obj.flat_face([a, b, c], [tex[0], tex[1], tex[2]])
        obj.flat_face([a, c, d], [tex[0], tex[2], tex[3]])
    return obj


def arrow():
    s, h = ARROW_SHAFT_HALF_WIDTH, ARROW_HEAD_HALF_WIDTH
    neck = ARROW_LENGTH - ARROW_HEAD_LENGTH
    # Outline in (z, y), counter-clockwise seen from +x.
    points = [(s, 0), (-s, 0), (-s, neck), (-h, neck), (0, ARROW_LENGTH), (h, neck), (s, neck)]
    triangles = [(0, 1, 2), (0, 2, 6), (6, 2, 4), (2, 3, 4), (6, 4, 5)]
    return prism("Arrow", (points, triangles), -ARROW_HALF_THICKNESS, ARROW_HALF_THICKNESS, 0.25)


def check_closed(obj):
    """Every edge is used once in each direction, and the enclosed volume is positive."""
    edges = {}
    volume = 0.0
    for f in obj.faces:
        ps = [tuple(float(fmt(x)) for x in obj.positions[c[0]]) for c in f]
        for k in range(len(ps)):
            key = (ps[k], ps[(k + 1) % len(ps)])
            edges[key] = edges.get(key, 0) + 1
        for k in range(1, len(ps) - 1):
            a, b, c = ps[0], ps[k], ps[k + 1]
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                       + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
    for (a, b), count in edges.items():
        if count != 1 or edges.get((b, a)) != 1:
            sys.exit("%s: edge %s-%s is not shared by exactly two faces" % (obj.name, a, b))
    if volume <= 0:
        sys.exit("%s: faces turn inwards" % obj.name)


BALL_MTL = """# Ball material: the texture shows the ball's rolling.
newmtl ball
Ka 0.1 0.1 0.1
Kd 1 1 1
Ks 0.1 0.1 0.1
Ns 25
Ni 1
d 1
illum 2
map_Kd ball_texture.dds
"""


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = os.path.join(root, "assets", "objects")
    os.makedirs(out, exist_ok=True)
    header = ["Generated by tools/gen_models.py; edit the script, not this file."]
    models = [("ball.obj", ball(), "ball.mtl", "ball"), ("test.obj", cube(), None, None),
              ("ramp.obj", ramp(), None, None), ("arrow.obj", arrow(), None, None)]
    for file_name, obj, mtllib, material in models:
        check_closed(obj)
        with open(os.path.join(out, file_name), "w", newline="\n") as f:
            f.write(obj.text(header, mtllib, material))
    with open(os.path.join(out, "ball.mtl"), "w", newline="\n") as f:
        f.write(BALL_MTL)


if __name__ == "__main__":
    main()
