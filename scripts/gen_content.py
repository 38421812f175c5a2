#!/usr/bin/env python3
"""Writes the generated part of the game's content: the building and obstacle prefabs, the island
rows of the three level scenes (each island's ground, buildings, obstacles and props) and each
scene's look of the base. The files it writes stay checked in; run it again after changing a
layout here (python3 scripts/gen_content.py) and commit what it changed.

Everything else in the level scenes (cameras, vehicle, tutorial) is left as it stands. The
islands after the first one of the first scene are laid out by a seeded generator, so a run
writes the same files every time."""

import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
import jsonfmt  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BUILDING_LAYER = 6
ISLAND_SPACING = 200  # islands stand this far apart along x
WALL = 0.4  # wall thickness

# One colour per building level (the tuning table's entry): what a part is worth at a glance.
LEVEL_COLOURS = ["#F4D58D", "#6FB7E9", "#E0684B", "#B9B2A4", "#8C83B8"]
LEVEL_NAMES = ["Cream", "Blue", "Brick", "Stone", "Slate"]
GLASS = "#3F5F7F"


def shade(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % tuple(max(0, min(255, round(c * factor))) for c in (r, g, b))


def r3(v):
    return [round(x, 3) for x in v]


def box(colour, primitive="Box"):
    return [
        {"type": "MeshFilter", "fields": {"_primitive": primitive}},
        {"type": "MeshRenderer", "fields": {"_materials": [{"_color": colour}]}},
    ]


def mesh(name, position, scale, colour, primitive="Box", rotation=None, collider=False):
    """A shown piece of something: no body, a collider only when asked."""
    o = {"name": name, "position": r3(position)}
    if rotation:
        o["rotation"] = r3(rotation)
    o["scale"] = r3(scale) if isinstance(scale, list) else scale
    o["components"] = box(colour, primitive)
    if collider:
        o["components"].append({"type": "BoxCollider"})
    return o


def group(name, position, children, rotation=None, scale=None):
    o = {"name": name, "position": r3(position)}
    if rotation:
        o["rotation"] = r3(rotation)
    if scale is not None:
        o["scale"] = scale
    o["children"] = children
    return o


# --- Themes: the look of a level scene ---------------------------------------------------------

THEMES = [
    {   # Level 1: a farming village on green meadows.
        "name": "Village", "water": "#9ED8F0",
        "roofs": ["#C4553B", "#B4483A", "#CF6A3F"], "trim": "#FFF8EC", "door": "#7A4E2D",
        "grass": ["#86C96B", "#92D16F", "#7DBF60", "#9CCB68", "#88C36E", "#A2CF74"],
        "paths": ["#E3D3A0", "#D9C79A", "#E8D9AE"],
        "shores": ["#EAD9A2", "#CFC7B0", "#E2D29C"],
        "curbs": [("stone", "#EFE9DA"), ("hedge", "#4E8F3E"), ("wood", "#A0714A")],
        "patches": ["flowers", "clover", "dirt", "pond"],
        "kinds": [("Cottage", 4), ("Barn", 3), ("LongHouse", 2), ("Shed", 2), ("Silo", 2),
                  ("Bungalow", 2)],
        "obstacles": [("Fence", 3), ("Tree", 3), ("Crates", 1), ("HayBales", 2), ("Rocks", 1)],
        "rim": ["tree", "bush", "tree", "rock"],
        "base": {"ground": "#E6D3A3", "curb": "#EFE9DA", "wall": "#B5895A"},
        "baseProps": ["tree", "hay", "flowers", "tree", "bush", "hay"],
        "baseLow": ["flowers", "flowers"],
    },
    {   # Level 2: a harbour town of painted houses, cars and lamps by the sea.
        "name": "Harbour", "water": "#6FC3D6",
        "roofs": ["#3D6E80", "#35506B", "#4F7D8F"], "trim": "#F4F4F0", "door": "#2F5D8A",
        "grass": ["#A6D18C", "#9CCB84", "#B1D493", "#A0C98A", "#ABCE8E", "#96C482"],
        "paths": ["#C7C3BA", "#BDB8AE", "#D0CBC0"],
        "shores": ["#F0DFAE", "#EBD7A0", "#E6D8B4"],
        "curbs": [("stone", "#E4E4E0"), ("quay", "#9FA6AD"), ("wood", "#8E6A48")],
        "patches": ["paving", "flowers", "sand", "clover"],
        "kinds": [("TwoStorey", 4), ("Cottage", 2), ("LongHouse", 3), ("Tower", 2),
                  ("Shed", 2), ("Bungalow", 1)],
        "obstacles": [("Crates", 3), ("LampPost", 3), ("Car", 3), ("Fence", 1), ("Rocks", 1)],
        "rim": ["palm", "rock", "palm", "crate"],
        "base": {"ground": "#CFCBC2", "curb": "#E4E4E0", "wall": "#8E6A48"},
        "baseProps": ["lamp", "crates", "palm", "lamp", "bollard", "palm"],
        "baseLow": ["bollard", "crate"],
    },
    {   # Level 3: a stone town in autumn hills.
        "name": "Hill", "water": "#A7C4DC",
        "roofs": ["#6B4A3A", "#5A6B45", "#7A5238"], "trim": "#EDE3C8", "door": "#3E5F3A",
        "grass": ["#B8B85C", "#C4AE5E", "#A9B766", "#BDA956", "#B0B25E", "#C6B866"],
        "paths": ["#C98F6B", "#B9876A", "#D09A74"],
        "shores": ["#8F857A", "#9C9183", "#857C72"],
        "curbs": [("stone", "#B9B2A4"), ("brick", "#9C5A45"), ("hedge", "#6E7F3A")],
        "patches": ["dirt", "leaves", "rocks", "pond"],
        "kinds": [("TwoStorey", 3), ("Barn", 2), ("Tower", 3), ("LongHouse", 2), ("Silo", 2),
                  ("Cottage", 2), ("Bungalow", 2)],
        "obstacles": [("Rocks", 3), ("Pine", 3), ("LampPost", 2), ("Car", 1), ("Fence", 2)],
        "rim": ["pine", "rock", "pine", "pine"],
        "base": {"ground": "#C9B48E", "curb": "#B9B2A4", "wall": "#7A5238"},
        "baseProps": ["pine", "rock", "lamp", "pine", "rock", "lamp"],
        "baseLow": ["rock", "flowers"],
    },
]


# --- Breakable buildings -----------------------------------------------------------------------

def fragments(scale, colour, grid):
    """The broken version of a box part: a grid of slightly smaller boxes filling it."""
    nx, ny, nz = grid
    pieces = []
    for ix in range(nx):
        for iy in range(ny):
            for iz in range(nz):
                size = [scale[0] / nx, scale[1] / ny, scale[2] / nz]
                pos = [
                    -scale[0] / 2 + size[0] * (ix + 0.5),
                    -scale[1] / 2 + size[1] * (iy + 0.5),
                    -scale[2] / 2 + size[2] * (iz + 0.5),
                ]
                pieces.append({
                    "name": "Piece",
                    "position": r3(pos),
                    "scale": r3([s * 0.94 for s in size]),
                    "components": box(shade(colour, 0.85)) + [
                        {"type": "Rigidbody", "fields": {"_mass": 0.4, "_drag": 0.2}},
                        {"type": "BoxCollider"},
                        {"type": "Piece"},
                    ],
                })
    return pieces


def grid_for(scale):
    def n(v):
        return 2 if v > 1.2 else 1
    return [n(scale[0]), n(scale[1]), n(scale[2])]


class House:
    """A building of breakable parts. Each part is an object holding the intact part (child 0)
    and its fragments (child 1), as the part expects. The intact part carries its collider and
    its look as children (the body, windows, doors, trims, the roof's slopes), so everything it
    shows falls with it."""

    def __init__(self, name, level, theme, roof):
        self.name = name
        self.level = level
        self.theme = theme
        self.wall = LEVEL_COLOURS[level]
        self.roof = roof
        self.parts = []

    def part(self, name, position, size, rotation=None, colour=None, column_of=None,
             details=()):
        colour = colour or self.wall
        fields = {"BuildPartLevel": self.level}
        if column_of:
            fields["_isCollone"] = True
            fields["_connettedWalls"] = column_of
        holder = {"name": name, "position": r3(position)}
        if rotation:
            holder["rotation"] = rotation
        holder["children"] = [
            {
                "id": name,
                "name": "Part",
                "layer": BUILDING_LAYER,
                "components": [{"type": "BoxCollider", "fields": {"_size": r3(size)}},
                               {"type": "BuildPart", "fields": fields}],
                "children": [mesh("Body", [0, 0, 0], size, colour)] + list(details),
            },
            {"name": "Fragments", "active": False,
             "children": fragments(size, colour, grid_for(size))},
        ]
        self.parts.append(holder)

    def prefab(self):
        return {"objects": [{"name": self.name, "children": self.parts}]}

    # Details, in a part's own frame (x along a wall, z through it; through-boxes show on both
    # faces, so a wall needs no inside and outside of its own).
    def window(self, x, y, w=0.8, h=0.9):
        return [mesh("WindowFrame", [x, y, 0], [w + 0.2, h + 0.2, WALL + 0.05], self.theme["trim"]),
                mesh("Window", [x, y, 0], [w, h, WALL + 0.09], GLASS)]

    def door(self, x, height, w=0.95, h=1.75):
        return [mesh("Door", [x, -height / 2 + h / 2, 0], [w, h, WALL + 0.08], self.theme["door"])]

    def wall_details(self, width, height, door=False, windows=None, trim=True):
        d = []
        if trim:
            d.append(mesh("Trim", [0, height / 2 - 0.1, 0], [width + 0.02, 0.2, WALL + 0.06],
                          self.theme["trim"]))
        y = min(0.25, height / 2 - 0.75)
        if door:
            d += self.door(0, height)
            if width >= 3.4:
                for x in (-width / 2 + 0.9, width / 2 - 0.9):
                    d += self.window(x, y)
            return d
        n = windows if windows is not None else max(1, int(width // 1.9))
        for i in range(n):
            d += self.window(-width / 2 + width * (i + 0.5) / n, y)
        return d

    def gable(self, span, depth, y0, angle=32, ridge="z", ends=(True, True), overhang=0.3):
        """A pitched roof of two slopes over a span, its ridge along `ridge`, with the gable ends
        filled in steps of the wall's colour. In the frame of the part carrying it."""
        a = math.radians(angle)
        rise = span / 2 * math.tan(a)
        slope = span / 2 / math.cos(a) + overhang
        t = 0.22
        d = []
        for side in (-1, 1):
            c = [side * span / 4, y0 + rise / 2 + t / 2, 0]
            if ridge == "z":
                d.append(mesh("Slope", c, [slope, t, depth + 2 * overhang], self.roof,
                              rotation=[0, 0, -side * angle]))
            else:
                c = [0, c[1], c[0]]
                d.append(mesh("Slope", c, [depth + 2 * overhang, t, slope], self.roof,
                              rotation=[side * angle, 0, 0]))
        d.append(mesh("Ridge", [0, y0 + rise + 0.12, 0],
                      [0.3, 0.16, depth + 2 * overhang] if ridge == "z"
                      else [depth + 2 * overhang, 0.16, 0.3], shade(self.roof, 0.8)))
        steps = 3
        for end, keep in zip((-1, 1), ends):
            if not keep:
                continue
            for i in range(steps):
                w = span * (1 - (i + 0.5) / steps) - 0.2
                y = y0 + rise * (i + 0.5) / steps
                along = end * (depth / 2 - 0.25)
                if ridge == "z":
                    d.append(mesh("Gable", [0, y, along], [w, rise / steps, 0.3], self.wall))
                else:
                    d.append(mesh("Gable", [along, y, 0], [0.3, rise / steps, w], self.wall))
        return d

    def chimney(self, x, y, z):
        return [mesh("Chimney", [x, y, z], [0.55, 1.2, 0.55], shade(self.wall, 0.65))]


def walls_and_columns(h, width, depth, height, y0=0.0, tag="", columns=True, carried_by=None,
                      door=True, side_windows=None, front_windows=None, details=None):
    """Four walls round a width x depth footprint, with corner columns carrying them. Walls
    above the ball's reach fall with the walls below them (carried_by: upper wall -> two)."""
    y = y0 + height / 2
    hw, hd = width / 2, depth / 2
    below = carried_by or {}
    extra = details or {}
    fw, sw = width - 0.6, depth - 0.6

    def dets(name, w, **kw):
        return h.wall_details(w, height, **kw) + extra.get(name, [])

    h.part("WallFront" + tag, [0, y, -hd], [fw, height, WALL], column_of=below.get("WallFront"),
           details=dets("WallFront", fw, door=door, windows=front_windows))
    h.part("WallBack" + tag, [0, y, hd], [fw, height, WALL], column_of=below.get("WallBack"),
           details=dets("WallBack", fw, windows=front_windows))
    h.part("WallLeft" + tag, [-hw, y, 0], [sw, height, WALL], rotation=[0, 90, 0],
           column_of=below.get("WallLeft"), details=dets("WallLeft", sw, windows=side_windows))
    h.part("WallRight" + tag, [hw, y, 0], [sw, height, WALL], rotation=[0, 90, 0],
           column_of=below.get("WallRight"), details=dets("WallRight", sw, windows=side_windows))
    if not columns:
        return
    for zname, z, wz in (("Front", -hd, "WallFront"), ("Back", hd, "WallBack")):
        for xname, x, wx in (("Left", -hw, "WallLeft"), ("Right", hw, "WallRight")):
            h.part("Column" + zname + xname + tag, [x, y, z], [0.6, height, 0.6],
                   colour=shade(h.wall, 0.92), column_of=[wz + tag, wx + tag])


def hut(h):
    """The first house a player meets: small enough to circle close, with no corner columns for
    a swing to glance off, and rickety: its walls lean on one another, so once one wall is down
    the rest of the house follows. Its parts are what the swing is tuned on; only its look is
    added here."""
    size, height = 3.4, 2.4
    y, half = height / 2, size / 2
    h.part("WallFront", [0, y, -half], [size + WALL, height, WALL], column_of=["WallRight"] * 2,
           details=h.wall_details(size + WALL, height, door=True))
    h.part("WallRight", [half, y, 0], [size - WALL, height, WALL], rotation=[0, 90, 0],
           column_of=["WallBack"] * 2, details=h.wall_details(size - WALL, height, windows=1))
    h.part("WallBack", [0, y, half], [size + WALL, height, WALL], column_of=["WallLeft"] * 2,
           details=h.wall_details(size + WALL, height, windows=2))
    h.part("WallLeft", [-half, y, 0], [size - WALL, height, WALL], rotation=[0, 90, 0],
           column_of=["WallFront"] * 2, details=h.wall_details(size - WALL, height, windows=1))
    h.part("Roof", [0, height + 0.2, 0], [size + 0.8, 0.4, size + 0.8], colour=shade(h.roof, 0.9),
           column_of=["WallFront", "WallBack"],
           details=h.gable(size + 0.4, size + 0.4, 0.2, angle=34) + h.chimney(1.0, 1.1, 0.9))


def cottage(h):
    walls_and_columns(h, 4.6, 4.6, 2.8)
    # The ball swings low: a roof comes down once the walls holding it are gone.
    h.part("Roof", [0, 3.0, 0], [5.4, 0.4, 5.4], colour=shade(h.roof, 0.9),
           column_of=["WallFront", "WallBack"],
           details=h.gable(5.0, 5.0, 0.2, angle=34) + h.chimney(1.3, 1.3, 1.2))


def long_house(h):
    height = 2.6
    y = height / 2
    for name, x in (("West", -2.2), ("East", 2.2)):
        h.part("WallFront" + name, [x, y, -2.2], [4.2, height, WALL],
               details=h.wall_details(4.2, height, door=name == "West"))
        h.part("WallBack" + name, [x, y, 2.2], [4.2, height, WALL],
               details=h.wall_details(4.2, height))
    h.part("WallLeft", [-4.5, y, 0], [4.0, height, WALL], rotation=[0, 90, 0],
           details=h.wall_details(4.0, height, windows=1))
    h.part("WallRight", [4.5, y, 0], [4.0, height, WALL], rotation=[0, 90, 0],
           details=h.wall_details(4.0, height, windows=1))
    for z, zn in ((-2.2, "Front"), (2.2, "Back")):
        h.part("Column%sMiddle" % zn, [0, y, z], [0.6, height, 0.6], colour=shade(h.wall, 0.92),
               column_of=["Wall%sWest" % zn, "Wall%sEast" % zn])
    for name, x in (("West", -2.25), ("East", 2.25)):
        end = (True, False) if name == "West" else (False, True)
        d = h.gable(4.9, 4.7, 0.2, angle=30, ridge="x", ends=end)
        if name == "East":
            d += h.chimney(0.8, 1.2, 0.9)
        h.part("Roof" + name, [x, 2.8, 0], [4.7, 0.4, 5.2], colour=shade(h.roof, 0.9),
               column_of=["WallFront" + name, "WallBack" + name], details=d)


def two_storey(h):
    walls_and_columns(h, 4.6, 4.6, 2.4)
    upper = {"WallFront": ["WallFront", "WallLeft"], "WallBack": ["WallBack", "WallRight"],
             "WallLeft": ["WallLeft", "WallBack"], "WallRight": ["WallRight", "WallFront"]}
    walls_and_columns(h, 4.6, 4.6, 2.4, y0=2.6, tag="Upper", columns=False, carried_by=upper,
                      door=False, front_windows=2, side_windows=2)
    h.part("Floor", [0, 2.5, 0], [5.0, 0.2, 5.0], colour=shade(h.wall, 0.8),
           column_of=["WallFront", "WallBack"],
           details=[mesh("Cornice", [0, 0, 0], [5.1, 0.16, 5.1], h.theme["trim"])])
    # A flat roof behind a parapet, with the stair's hut on it.
    parapet = [mesh("Parapet", [x, 0.4, z], s, h.theme["trim"])
               for x, z, s in ((0, -2.6, [5.4, 0.45, 0.25]), (0, 2.6, [5.4, 0.45, 0.25]),
                               (-2.6, 0, [0.25, 0.45, 5.4]), (2.6, 0, [0.25, 0.45, 5.4]))]
    hut = [mesh("Hut", [1.1, 0.75, 1.0], [1.6, 1.1, 1.4], shade(h.wall, 0.9)),
           mesh("HutRoof", [1.1, 1.35, 1.0], [1.9, 0.15, 1.7], h.roof)]
    h.part("Roof", [0, 5.2, 0], [5.4, 0.4, 5.4], colour=shade(h.roof, 0.95),
           column_of=["WallFrontUpper", "WallBackUpper"], details=parapet + hut)


def barn(h):
    # Big doors with a brace, a loft window in each gable.
    brace = [mesh("BarnDoor", [0, -0.45, 0], [2.2, 2.1, WALL + 0.08], h.theme["door"])] + [
        mesh("Brace", [0, -0.45, 0], [2.6, 0.14, WALL + 0.12], h.theme["trim"],
             rotation=[0, 0, a]) for a in (43, -43)]
    walls_and_columns(h, 6.0, 5.0, 3.0, door=False, front_windows=0, side_windows=2,
                      details={"WallFront": brace})
    h.part("RoofLeft", [-1.55, 3.9, 0], [3.6, 0.35, 5.6], rotation=[0, 0, 28],
           colour=h.roof, column_of=["WallLeft", "WallFront"],
           details=[mesh("Eave", [0, -0.1, 0], [3.7, 0.12, 5.7], shade(h.roof, 0.75))])
    h.part("RoofRight", [1.55, 3.9, 0], [3.6, 0.35, 5.6], rotation=[0, 0, -28],
           colour=h.roof, column_of=["WallRight", "WallBack"],
           details=[mesh("Eave", [0, -0.1, 0], [3.7, 0.12, 5.7], shade(h.roof, 0.75))])
    h.part("Chimney", [1.6, 4.6, 1.2], [0.6, 1.4, 0.6], colour=shade(h.wall, 0.6),
           column_of=["WallRight", "WallBack"])
    # The gable ends over the front and back walls, with the loft window.
    for name, z in (("GableFront", -2.5), ("GableBack", 2.5)):
        h.part(name, [0, 3.7, z], [3.6, 1.3, WALL], colour=h.wall,
               column_of=["WallFront", "WallLeft"] if z < 0 else ["WallBack", "WallRight"],
               details=h.window(0, 0, 0.7, 0.6))


def bungalow(h):
    # Wide and low under a hipped roof, a porch on its posts.
    walls_and_columns(h, 6.4, 4.4, 2.4, side_windows=1, front_windows=3)
    roof = shade(h.roof, 0.95)
    hip = [mesh("Slope", [0, 0.55, s * 1.2], [6.2, 0.22, 2.9], h.roof, rotation=[s * 26, 0, 0])
           for s in (-1, 1)]
    hip += [mesh("Hip", [s * 2.7, 0.55, 0], [2.2, 0.22, 4.6], shade(h.roof, 0.92),
                 rotation=[0, 0, -s * 30]) for s in (-1, 1)]
    hip.append(mesh("Ridge", [0, 1.2, 0], [3.8, 0.16, 0.3], shade(h.roof, 0.8)))
    porch = [mesh("Porch", [0, -0.2, -3.0], [3.0, 0.15, 1.6], roof)] + [
        mesh("Post", [x, -1.3, -3.6], [0.16, 2.2, 0.16], h.theme["trim"]) for x in (-1.3, 1.3)]
    h.part("Roof", [0, 2.6, 0], [7.0, 0.35, 5.0], colour=roof,
           column_of=["WallFront", "WallBack"], details=hip + porch)


HOUSE_KINDS = {"Hut": hut, "Cottage": cottage, "LongHouse": long_house, "TwoStorey": two_storey,
               "Barn": barn, "Bungalow": bungalow}


def single_piece(name, size, colour, hp, items, grid, details):
    """A building that breaks as a whole, into the pieces of its grid. Its look is its
    children, which go when it breaks."""
    pieces = fragments(size, colour, grid)
    for p in pieces:
        p["active"] = False
    return {"objects": [{
        "name": name,
        "children": [
            {
                "name": "Building",
                "layer": BUILDING_LAYER,
                "position": [0, size[1] / 2, 0],
                "components": [
                    {"type": "BoxCollider", "fields": {"_size": size}},
                    {"type": "SuperBuilding",
                     "fields": {"HP": hp, "ItemCount": items, "_piecesParent": "pieces",
                                "_hitVFX": "dust"}},
                ],
                "children": details,
            },
            {"id": "pieces", "name": "Pieces", "position": [0, size[1] / 2, 0],
             "children": pieces},
            {"id": "dust", "name": "BreakVFX", "position": [0, 2, 0], "components": [{
                "type": "ParticleSystem",
                "fields": {"_burst": {"_count": 40, "_speed": 6, "_speedRandomness": 0.6,
                                      "_lifetime": 1.2, "_size": 0.5, "_color": "#E8DFD0",
                                      "_gravity": -4, "_spreadAngle": 80}},
            }]},
        ],
    }]}


def tower_look(size, wall, theme, roof):
    w, hgt, d = size
    look = [mesh("Body", [0, 0, 0], size, wall)]
    # Windows through the tower, two rows on every side.
    for y in (-0.6, 1.6):
        for x in (-0.7, 0.7):
            look.append(mesh("Window", [x, y, 0], [0.6, 0.9, d + 0.08], GLASS))
            look.append(mesh("Window", [0, y, x], [w + 0.08, 0.9, 0.6], GLASS))
    look.append(mesh("Door", [0, -hgt / 2 + 0.85, -d / 2], [1.0, 1.7, 0.12], theme["door"]))
    look.append(mesh("Band", [0, 0.5, 0], [w + 0.1, 0.18, d + 0.1], theme["trim"]))
    for i, s in enumerate((1.15, 0.8, 0.45)):
        look.append(mesh("Cap", [0, hgt / 2 + 0.2 + i * 0.4, 0], [w * s, 0.4, d * s], roof))
    return look


def shed_look(size, wall, theme, roof):
    w, hgt, d = size
    return [mesh("Body", [0, 0, 0], size, wall),
            mesh("Roof", [0, hgt / 2 + 0.2, 0], [w + 0.5, 0.2, d + 0.5], roof,
                 rotation=[-12, 0, 0]),
            mesh("Door", [0, -hgt / 2 + 0.8, -d / 2], [1.0, 1.6, 0.1], theme["door"]),
            mesh("Window", [w / 2, 0.2, 0], [0.1, 0.6, 0.8], GLASS)]


def silo_look(size, wall, theme, roof):
    w, hgt, d = size
    look = [mesh("Body", [0, 0, 0], [w, hgt / 2, d], wall, primitive="Cylinder")]
    for y in (-hgt / 4, hgt / 4):
        look.append(mesh("Hoop", [0, y, 0], [w + 0.1, 0.08, d + 0.1], theme["trim"],
                         primitive="Cylinder"))
    look.append(mesh("Dome", [0, hgt / 2, 0], [w + 0.1, 1.4, d + 0.1], roof, primitive="Sphere"))
    look.append(mesh("Hatch", [0, -hgt / 2 + 0.8, -d / 2], [0.9, 1.6, 0.12], theme["door"]))
    return look


# Single-piece buildings: size, (hit points, loot) per level, fragment grid, look.
SINGLE_PIECE = {
    "Tower": ([3.2, 6, 3.2], [160, 75, 175, 240, 300], [7, 9, 16, 20, 25], [2, 3, 2], tower_look),
    "Shed": ([2.6, 2.2, 2.6], [90, 38, 88, 120, 150], [3, 5, 9, 11, 14], [2, 1, 2], shed_look),
    "Silo": ([2.8, 5.0, 2.8], [75, 62, 138, 188, 238], [6, 8, 14, 18, 22], [2, 3, 2], silo_look),
}


# --- Obstacles and props -----------------------------------------------------------------------

def obstacle_piece(name, position, scale, colour, primitive="Box", rotation=None, details=None):
    o = {"name": name, "position": r3(position)}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = r3(scale) if isinstance(scale, list) else scale
    o["components"] = [
        {"type": "MeshFilter", "fields": {"_primitive": primitive}},
        {"type": "MeshRenderer", "fields": {"_materials": [{"_color": colour}]}},
        {"type": "Rigidbody", "fields": {"_mass": 0.6, "_drag": 0.3, "_isKinematic": True}},
        {"type": "MeshCollider"},
        {"type": "ObstaclePiece"},
    ]
    if details:
        o["children"] = details
    return o


def inside(parent_scale, name, position, scale, colour, primitive="Box"):
    """A shown child of a scaled piece, given in world units."""
    return mesh(name, [p / s for p, s in zip(position, parent_scale)],
                [v / s for v, s in zip(scale, parent_scale)], colour, primitive)


def obstacle(name, block_centre, block_size, pieces):
    """Pieces held still until the vehicle or the ball touches the blocking box round them;
    then they come loose, tumble and sink away. No loot, no progress."""
    return {"objects": [{
        "name": name,
        "components": [
            {"type": "Rigidbody", "fields": {"_isKinematic": True, "_useGravity": False}},
            {"type": "BoxCollider", "fields": {"_center": block_centre, "_size": block_size}},
            {"type": "ObstaclePiece"},
            {"type": "Obstacle", "fields": {"_isSpecific": True}},
        ],
        "children": pieces,
    }]}


def fence():
    wood = "#B98A56"
    pieces = [obstacle_piece("Picket", [x, 0.6, 0], [0.2, 1.2, 0.2], wood)
              for x in (-2.4, -1.2, 0.0, 1.2, 2.4)]
    pieces += [obstacle_piece("Rail", [0, y, 0], [5.2, 0.15, 0.12], shade(wood, 0.85))
               for y in (0.45, 0.95)]
    return obstacle("Fence", [0, 0.6, 0], [5.4, 1.2, 0.5], pieces)


def crates():
    wood = "#C89B5E"
    pieces = [obstacle_piece("Crate", p, [1.0, 1.0, 1.0], shade(wood, f), rotation=[0, a, 0],
                             details=[mesh("Slat", [0, 0, 0], [1.04, 0.2, 1.04],
                                           shade(wood, f * 0.75))])
              for p, f, a in (([-0.6, 0.5, 0], 1.0, 0), ([0.6, 0.5, 0.1], 0.9, 12),
                              ([0, 1.5, 0.05], 1.05, -8))]
    return obstacle("Crates", [0, 1.0, 0], [2.4, 2.0, 1.3], pieces)


def rocks():
    grey = "#9A9A9A"
    pieces = [obstacle_piece("Rock", p, s, shade(grey, f), primitive="Sphere")
              for p, s, f in (([-0.5, 0.5, 0], [1.4, 1.0, 1.2], 1.0),
                              ([0.6, 0.4, 0.3], [1.0, 0.8, 1.0], 0.85),
                              ([0.1, 0.35, -0.6], [0.8, 0.7, 0.8], 1.1))]
    return obstacle("Rocks", [0, 0.5, 0], [2.4, 1.0, 2.0], pieces)


def tree():
    """A tree that falls when knocked: trunk and crown come loose together."""
    pieces = [obstacle_piece("Trunk", [0, 1.2, 0], [0.45, 2.4, 0.45], "#8A5A3B"),
              obstacle_piece("Crown", [0, 3.2, 0], 2.2, "#4E9F3D", primitive="Sphere")]
    return obstacle("Tree", [0, 1.5, 0], [1.0, 3.0, 1.0], pieces)


def pine():
    trunk = [0.35, 1.0, 0.35]
    crowns = [inside(trunk, "Crown", [0, 0.4 + i * 0.75, 0], [1.9 - i * 0.55, 0.45, 1.9 - i * 0.55],
                     shade("#3F7A45", 1 + i * 0.08), "Cylinder") for i in range(3)]
    pieces = [obstacle_piece("Trunk", [0, 1.0, 0], trunk, "#7A5233", primitive="Cylinder",
                             details=crowns)]
    return obstacle("Pine", [0, 1.6, 0], [1.4, 3.2, 1.4], pieces)


def lamp_post():
    pole = [0.16, 1.6, 0.16]
    pieces = [obstacle_piece("Pole", [0, 1.6, 0], pole, "#3E4650", primitive="Cylinder",
                             details=[inside(pole, "Lamp", [0, 1.75, 0], [0.45, 0.4, 0.45],
                                             "#FFF1B0"),
                                      inside(pole, "Hood", [0, 2.0, 0], [0.6, 0.1, 0.6],
                                             "#3E4650")]),
              obstacle_piece("Foot", [0, 0.15, 0], [0.5, 0.3, 0.5], "#55606B")]
    return obstacle("LampPost", [0, 1.7, 0], [0.6, 3.4, 0.6], pieces)


def car():
    body = [1.8, 0.6, 3.6]
    wheels = [inside(body, "Wheel", [x, -0.25, z], [0.22, 0.6, 0.65], "#2B2B2B")
              for x in (-0.9, 0.9) for z in (-1.15, 1.15)]
    wheels += [inside(body, "Light", [x, 0.05, -1.8], [0.35, 0.15, 0.05], "#FFF6D0")
               for x in (-0.55, 0.55)]
    pieces = [obstacle_piece("Body", [0, 0.6, 0], body, "#D9534F", details=wheels),
              obstacle_piece("Cabin", [0, 1.15, 0.25], [1.55, 0.55, 1.9], "#CFE3EE")]
    return obstacle("Car", [0, 0.75, 0], [2.0, 1.5, 3.8], pieces)


def hay_bales():
    hay = "#E2C35C"
    pieces = [obstacle_piece("Bale", p, [1.1, 0.6, 1.1], shade(hay, f), primitive="Cylinder",
                             rotation=[0, 0, 90])
              for p, f in (([-0.7, 0.55, 0], 1.0), ([0.7, 0.55, 0.1], 0.92),
                           ([0, 1.5, 0.05], 1.05))]
    return obstacle("HayBales", [0, 1.0, 0], [2.6, 2.0, 1.4], pieces)


OBSTACLES = {"Fence": fence, "Crates": crates, "Rocks": rocks, "Tree": tree, "Pine": pine,
             "LampPost": lamp_post, "Car": car, "HayBales": hay_bales}
CAR_COLOURS = ["#D9534F", "#F0AD4E", "#5BC0DE", "#5CB85C", "#F7F7F7", "#6C5B7B", "#2F4F6F"]


def prop(kind, x, z, rng, scale=1.0):
    """Scenery with no collider: seen, never in the way (placed where nothing drives)."""
    s = scale * rng.uniform(0.85, 1.2)
    if kind == "tree":
        parts = [mesh("Trunk", [0, 0.8, 0], [0.4, 0.8, 0.4], "#8A5A3B", "Cylinder"),
                 mesh("Crown", [0, 2.3, 0], 2.0, rng.choice(["#4FA05A", "#5AAE4E", "#478F4C"]),
                      "Sphere")]
    elif kind == "pine":
        parts = [mesh("Trunk", [0, 0.6, 0], [0.35, 0.6, 0.35], "#7A5233", "Cylinder")]
        parts += [mesh("Crown", [0, 1.3 + i * 0.8, 0], [2.0 - i * 0.6, 0.45, 2.0 - i * 0.6],
                       shade("#3F7A45", 1 + i * 0.08), "Cylinder") for i in range(3)]
    elif kind == "palm":
        lean = rng.choice([-12, 12])
        parts = [mesh("Trunk", [0, 1.6, 0], [0.3, 1.6, 0.3], "#A07850", "Cylinder",
                      rotation=[0, 0, lean])]
        top = [-math.sin(math.radians(lean)) * 3.2, 3.2, 0]
        parts += [mesh("Leaf", top, [2.6, 0.12, 0.7], "#4C9F4A", rotation=[0, a, -14])
                  for a in (0, 60, 120)]
    elif kind == "bush":
        parts = [mesh("Bush", [0, 0.4, 0], [1.6, 0.9, 1.4], "#5E9E48", "Sphere")]
    elif kind == "rock":
        parts = [mesh("Rock", [0, 0.3, 0], [1.6, 0.9, 1.3], "#9A958C", "Sphere"),
                 mesh("Rock", [0.8, 0.2, 0.4], [0.8, 0.5, 0.7], "#8A857C", "Sphere")]
    elif kind == "crate":
        parts = [mesh("Crate", [0, 0.45, 0], [0.9, 0.9, 0.9], "#C89B5E", rotation=[0, 20, 0])]
    elif kind == "hay":
        parts = [mesh("Bale", [0, 0.55, 0], [1.1, 0.6, 1.1], "#E2C35C", "Cylinder",
                      rotation=[0, 0, 90])]
    elif kind == "crates":
        parts = [mesh("Crate", [0, 0.45, 0], [0.9, 0.9, 0.9], "#C89B5E"),
                 mesh("Crate", [0.2, 1.3, 0.1], [0.8, 0.8, 0.8], "#B98A50", rotation=[0, 15, 0])]
    elif kind == "lamp":
        parts = [mesh("Pole", [0, 1.6, 0], [0.16, 1.6, 0.16], "#3E4650", "Cylinder"),
                 mesh("Lamp", [0, 3.3, 0], [0.45, 0.4, 0.45], "#FFF1B0")]
    elif kind == "bollard":
        parts = [mesh("Bollard", [0, 0.4, 0], [0.5, 0.4, 0.5], "#4A4F55", "Cylinder")]
    elif kind == "flowers":
        parts = [mesh("Bed", [0, 0.08, 0], [2.4, 0.16, 1.2], "#7A5A3E")]
        parts += [mesh("Flower", [x, 0.25, z], [0.3, 0.2, 0.3], c)
                  for (x, z), c in zip(((-0.8, -0.3), (-0.2, 0.25), (0.4, -0.2), (0.9, 0.3)),
                                       ("#F06292", "#FFD54F", "#FFFFFF", "#BA68C8"))]
    else:
        raise ValueError(kind)
    return group(kind.capitalize(), [x, 0, z], parts, rotation=[0, rng.uniform(0, 360), 0],
                 scale=round(s, 2))


# --- Island ground -----------------------------------------------------------------------------

PATH_PATTERNS = {  # (x, z, width, length, yaw) of flat strips; the entry is always at x 0
    "straight": [(0, 8, 4, 60, 0)],
    "tee": [(0, -7, 4, 30, 0), (0, 10, 36, 4, 0)],
    "loop": [(0, -15, 4, 14, 0), (0, -8, 27.5, 3.5, 0), (0, 28, 27.5, 3.5, 0),
             (-12, 10, 3.5, 36, 0), (12, 10, 3.5, 36, 0)],
    "fork": [(0, -12, 4, 20, 0), (-7, 10, 3.5, 27, -32), (7, 10, 3.5, 27, 32)],
    "cross": [(0, 8, 4, 60, 0), (0, 19, 40, 4, 0)],
    "plaza": [(0, -8, 4, 28, 0), (0, 14, 16, 16, 0), (0, 31, 4, 18, 0)],
}


def patch(kind, x, z, rng, theme):
    r = rng.uniform(2.0, 3.6)
    if kind == "pond":
        return [mesh("PondRim", [x, 0.03, z], [2 * r + 0.8, 0.01, 2 * r + 0.6], "#D8CFB8",
                     "Cylinder"),
                mesh("Pond", [x, 0.05, z], [2 * r, 0.01, 2 * r * 0.8], "#5DA9D6", "Cylinder")]
    colours = {"clover": shade(theme["grass"][0], 0.86), "dirt": "#B08B62",
               "sand": "#EEDDAA", "leaves": "#D08A3C", "paving": "#CFC9BE"}
    if kind == "flowers":
        d = [mesh("Meadow", [x, 0.03, z], [2 * r, 0.01, 2 * r], shade(theme["grass"][0], 1.06),
                  "Cylinder")]
        for i in range(5):
            a = rng.uniform(0, 2 * math.pi)
            q = rng.uniform(0.3, r - 0.4)
            d.append(mesh("Flower", [x + q * math.cos(a), 0.08, z + q * math.sin(a)],
                          [0.3, 0.14, 0.3], rng.choice(["#F06292", "#FFD54F", "#FFFFFF"])))
        return d
    if kind == "rocks":
        return [mesh("Scree", [x, 0.03, z], [2 * r, 0.01, 2 * r], "#A69C8C", "Cylinder")] + [
            mesh("Stone", [x + rng.uniform(-r, r) * 0.6, 0.1, z + rng.uniform(-r, r) * 0.6],
                 [0.5, 0.25, 0.4], "#8E867A") for _ in range(3)]
    if kind == "paving":
        return [mesh("Paving", [x, 0.03, z], [2 * r, 0.02, 2 * r], colours[kind],
                     rotation=[0, rng.choice([0, 45]), 0])]
    return [mesh(kind.capitalize(), [x, 0.03, z], [2 * r, 0.01, 2 * r * rng.uniform(0.6, 1.0)],
                 colours[kind], "Cylinder", rotation=[0, rng.uniform(0, 180), 0])]


def island_ground(theme, look, rng, taken):
    grass, path, shore = look["grass"], look["path"], look["shore"]
    curb_style, curb = look["curb"]
    children = [
        mesh("Grass", [0, -0.5, 10], [44, 1, 64], grass, collider=True),
        mesh("Shore", [0, -0.62, 10], [52, 1, 72], shore),
        mesh("ShoreEdge", [0, -0.75, 10], [56, 1, 76], shade(shore, 0.85)),
    ]
    for x, z, w, l, yaw in PATH_PATTERNS[look["paths"]]:
        children.append(mesh("Path", [x, 0.01, z], [w, 0.02, l], path,
                             rotation=[0, yaw, 0] if yaw else None))
    # Patches where no building stands.
    def on_path(x, z, margin):
        for px, pz, w, l, yaw in PATH_PATTERNS[look["paths"]]:
            a = math.radians(yaw)
            # Into the strip's own frame (a turn about y by `yaw`).
            u = (x - px) * math.cos(a) - (z - pz) * math.sin(a)
            v = (x - px) * math.sin(a) + (z - pz) * math.cos(a)
            if abs(u) < w / 2 + margin and abs(v) < l / 2 + margin:
                return True
        return False

    placed = []
    for i in range(look["patchCount"]):
        for _ in range(60):
            x, z = rng.uniform(-18, 18), rng.uniform(-16, 38)
            if all(math.hypot(x - bx, z - bz) > 7 for bx, bz in taken) and \
                    not on_path(x, z, 4.0) and \
                    all(math.hypot(x - px, z - pz) > 8 for px, pz in placed):
                placed.append((x, z))
                children += patch(look["patches"][i % len(look["patches"])], x, z, rng, theme)
                break
    height = {"hedge": 1.0, "quay": 1.0}.get(curb_style, 1.0)
    for name, pos, scale in (("CurbWest", [-22.25, 0.5, 10], [0.5, height, 65]),
                             ("CurbEast", [22.25, 0.5, 10], [0.5, height, 65]),
                             ("CurbNorth", [0, 0.5, 42.25], [45, height, 0.5]),
                             ("CurbSouthWest", [-17.25, 0.5, -22.25], [10.5, height, 0.5]),
                             ("CurbSouthEast", [17.25, 0.5, -22.25], [10.5, height, 0.5])):
        c = mesh(name, pos, scale, curb)
        # The collider reaches 2 units out past the curb: a vehicle squeezed between a curb and
        # a tree is pushed back onto the island, never out through a thin wall.
        out = [0.0, 0.0, 0.0]
        axis = 0 if scale[0] < scale[2] else 2
        out[axis] = (1 if pos[axis] > 0 else -1) * 1.0 / scale[axis]
        size = [1.0, 1.0, 1.0]
        size[axis] = (scale[axis] + 2.0) / scale[axis]
        c["components"].append({"type": "BoxCollider",
                                "fields": {"_center": r3(out), "_size": r3(size)}})
        if curb_style == "hedge":
            c["children"] = [mesh("Top", [0, 0.55, 0], [1.3, 0.15, 1.0], shade(curb, 1.15))]
        elif curb_style in ("stone", "quay", "brick"):
            c["children"] = [mesh("Cap", [0, 0.52, 0], [1.2, 0.06, 1.02], shade(curb, 0.88))]
        children.append(c)
    # The island's own trees at its corners (a trunk collider each), as the theme grows them.
    for n, (x, z, s) in enumerate(((-19, -18, 1.0), (19, -17, 1.2), (-19.5, 12, 1.1),
                                   (19.5, 19, 1.0), (-18.5, 38.5, 1.3), (18.5, 38.5, 1.0)), 1):
        kind = look["cornerTree"]
        t = prop(kind, 0, 0, rng, s)
        for child in t["children"]:
            if child["name"] == "Trunk":
                child["components"].append({"type": "BoxCollider"})
        t["name"] = "Tree%d" % n
        t["position"] = [x, 0, z]
        children.append(t)
    # Scenery on the shore, past the curbs.
    shore_props = []
    for i in range(look["rimCount"]):
        side = i % 3
        if side == 0:
            x, z = rng.choice([-1, 1]) * rng.uniform(23.5, 25.0), rng.uniform(-20, 42)
        elif side == 1:
            x, z = rng.uniform(-22, 22), rng.uniform(43.5, 45)
        else:
            x, z = rng.choice([-1, 1]) * rng.uniform(23.5, 25.0), rng.uniform(-20, 42)
        shore_props.append(prop(rng.choice(theme["rim"]), x, z, rng))
    children.append(group("Shore props", [0, 0, 0], shore_props))
    return {"name": "IslandGround", "children": children}


# --- Layouts -----------------------------------------------------------------------------------

# The first island of the first scene, laid by hand round the house the tutorial points at.
# Each building: (kind, level, x, z, yaw[, name]); obstacles: (kind, x, z, yaw).
FIRST_ISLAND = {
    "percent": 0.95,
    "buildings": [("Hut", 0, -7, 2, 0, "HouseCream1"), ("Shed", 0, 8, 4, 0),
                  ("LongHouse", 0, 0, 17, 0), ("TwoStorey", 0, -13, 15, 0),
                  ("Tower", 0, -11, 28, 0), ("Cottage", 0, 9, 31, 15)],
    "obstacles": [("Crates", 12, -12, 0), ("Fence", -12, -12, 0), ("Tree", 15, 16, 0)],
}

# Per scene, per island: the building levels it draws from, how many buildings, and the share of
# parts that completes it. Hit points and loot grow with the level, so along the cycle.
PLAN = [
    [([0], 6, 0.95), ([0], 8, 0.95), ([0, 0, 1], 8, 0.9), ([0, 1], 7, 0.925),
     ([0, 1, 1], 7, 0.925), ([1], 7, 0.625)],
    [([1], 6, 0.925), ([1, 1, 2], 6, 0.5), ([1, 2], 7, 0.7), ([1, 2, 2], 6, 0.925),
     ([2], 6, 0.55), ([2, 2, 3], 6, 0.525)],
    [([2, 3], 6, 0.475), ([2, 3, 3], 6, 0.55), ([3], 7, 0.575), ([3, 3, 4], 6, 0.575),
     ([3, 4], 6, 0.625), ([4], 6, 0.65)],
]
FIRST_NAMES = ["HouseCream1", "HouseBlue1", "HouseBrick1"]
# Half a house's width along x, roof and porch included, and the half-width of the way in.
HALF_WIDTH = {"LongHouse": 4.7, "Barn": 3.2, "Bungalow": 3.4, "Cottage": 2.7, "TwoStorey": 2.7,
              "Tower": 1.7, "Shed": 1.5, "Silo": 1.5}
WAY_IN = 3.0
SMALL = ("Shed", "Tower", "Silo")
LARGE = ("LongHouse", "Barn", "Bungalow")


def weighted(rng, pairs):
    total = sum(w for _, w in pairs)
    pick = rng.uniform(0, total)
    for value, w in pairs:
        pick -= w
        if pick <= 0:
            return value
    return pairs[-1][0]


def generate_island(scene, index, rng):
    theme = THEMES[scene]
    levels, count, percent = PLAN[scene][index]
    slots = [(x + rng.uniform(-1, 1), z + rng.uniform(-1, 1))
             for x in (-12, -6, 0, 6, 12) for z in (-12, -5, 2, 9, 16, 23, 30)]
    rng.shuffle(slots)
    buildings = []
    for x, z in slots:
        if len(buildings) >= count:
            break
        if abs(x) < 5 and z < -6:
            continue  # the way in from the base stays open
        kind = weighted(rng, theme["kinds"])
        if len(buildings) == 0 and kind in SMALL:
            kind = "Cottage" if scene != 1 else "TwoStorey"
        gap = 10.5 if kind in SMALL else 12.0
        if any(math.hypot(x - bx, z - bz) < (10.5 if k in SMALL and kind in SMALL else gap)
               for k, _, bx, bz, _ in buildings):
            continue
        # Turned side-on now and then; a long house turned so would wall a vehicle in between
        # its ruins, so it stays along x.
        yaw = 90 if kind in LARGE and rng.random() < 0.3 and kind != "LongHouse" else 0
        # A long house keeps a circle's room from the curbs along its length.
        if kind in LARGE and (abs(x) > 10.5 if yaw == 0 else z > 28 or z < -10):
            continue
        buildings.append((kind, rng.choice(levels), round(x, 1), round(z, 1), yaw))
    # The first building, the one a new scene's arrow points at, comes nearest the way in.
    buildings.sort(key=lambda b: math.hypot(b[2], b[3] + 22))
    if index == 0:
        # A house of the cottage's footprint, to be learned again in the new colours.
        first = buildings[0]
        buildings[0] = ("TwoStorey" if scene == 1 else "Cottage", levels[0]) + first[2:4] + (
            0, FIRST_NAMES[scene])
    obstacles = []
    for _ in range(200):
        if len(obstacles) >= 3 + index // 2 + (scene > 0):
            break
        x, z = rng.uniform(-18, 18), rng.uniform(-17, 38)
        if abs(x) < 4 and z < -10:
            continue
        if any(math.hypot(x - b[2], z - b[3]) < 8.5 for b in buildings):
            continue
        if any(math.hypot(x - ox, z - oz) < 5 for _, ox, oz, _ in obstacles):
            continue
        kind = weighted(rng, theme["obstacles"])
        obstacles.append((kind, round(x, 1), round(z, 1), rng.choice([0, 0, 30, 90, -30])))
    # The way in from the base stays open by footprint, not only by the middle of a house: one
    # reaching into it is moved aside (after the obstacles, which keep their draws).
    for n, (kind, level, x, z, yaw, *name) in enumerate(buildings):
        half = 2.5 if yaw else HALF_WIDTH.get(kind, 2.7)
        if z < -6 and abs(x) - half < WAY_IN:
            x = math.copysign(WAY_IN + half, x)
            buildings[n] = (kind, level, round(x, 1), z, yaw, *name)
    return {"percent": percent, "buildings": buildings, "obstacles": obstacles}


def island_look(scene, index, rng):
    theme = THEMES[scene]
    patterns = list(PATH_PATTERNS)
    return {
        "grass": theme["grass"][index % len(theme["grass"])],
        "path": theme["paths"][index % len(theme["paths"])],
        "shore": theme["shores"][index % len(theme["shores"])],
        "curb": theme["curbs"][index % len(theme["curbs"])],
        "paths": patterns[(index + 2 * scene) % len(patterns)],
        "patches": theme["patches"][index % 2:] + theme["patches"][:index % 2],
        "patchCount": 4 + index % 3,
        "rimCount": 8,
        "cornerTree": {"Village": "tree", "Harbour": "palm", "Hill": "pine"}[theme["name"]],
    }


def layouts():
    out = []
    for scene in range(len(THEMES)):
        rng = random.Random(1000 + scene)
        islands = []
        for index in range(len(PLAN[scene])):
            if scene == 0 and index == 0:
                layout = dict(FIRST_ISLAND)
            else:
                layout = generate_island(scene, index, rng)
            layout["look"] = island_look(scene, index, rng)
            layout["lookSeed"] = rng.randrange(1 << 30)
            islands.append(layout)
        out.append(islands)
    return out


# --- Writing -----------------------------------------------------------------------------------

def roof_for(theme, kind):
    return theme["roofs"][sorted(HOUSE_KINDS).index(kind) % len(theme["roofs"])] \
        if kind in HOUSE_KINDS else theme["roofs"][len(kind) % len(theme["roofs"])]


def building_prefab(theme, kind, level):
    return "prefabs/buildings/%s/%s%s.json" % (theme["name"], kind, LEVEL_NAMES[level])


def write_building(theme, kind, level):
    path = building_prefab(theme, kind, level)
    roof = roof_for(theme, kind)
    if kind in HOUSE_KINDS:
        h = House(kind, level, theme, roof)
        HOUSE_KINDS[kind](h)
        doc = h.prefab()
    else:
        size, hps, items, grid, look = SINGLE_PIECE[kind]
        colour = LEVEL_COLOURS[level] if kind == "Shed" else shade(LEVEL_COLOURS[level], 0.92)
        doc = single_piece(kind, size, colour, hps[level], items[level], grid,
                           look(size, colour, theme, roof))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    jsonfmt.write(full, doc)
    return path


def island_entry(scene, index, layout, written):
    theme = THEMES[scene]
    ident = "island" if index == 0 else "island%d" % (index + 1)
    buildings_id = "buildings" if index == 0 else "buildings%d" % (index + 1)
    children = []
    for n, b in enumerate(layout["buildings"], start=1):
        kind, level, x, z, yaw = b[:5]
        name = b[5] if len(b) > 5 else "%s%d" % (kind, n)
        key = (theme["name"], kind, level)
        if key not in written:
            written[key] = write_building(theme, kind, level)
        entry = {"prefab": written[key], "name": name, "position": [x, 0, z]}
        if yaw:
            entry["rotation"] = [0, yaw, 0]
        if index == 0 and n == 1:
            entry = {"id": "firstBuilding", **entry}
        if index > 0:
            # Waiting islands keep their buildings asleep until they slide into place.
            entry["active"] = False
        children.append(entry)
    rng = random.Random(layout["lookSeed"])
    obstacles = []
    for n, (kind, x, z, yaw) in enumerate(layout["obstacles"], start=1):
        entry = {"prefab": "prefabs/obstacles/%s.json" % kind, "name": "%s%d" % (kind, n),
                 "position": [x, 0, z]}
        if yaw:
            entry["rotation"] = [0, yaw, 0]
        if kind == "Car":
            entry["overrides"] = [{"path": "Body", "components": [{
                "type": "MeshRenderer",
                "fields": {"_materials": [{"_color": rng.choice(CAR_COLOURS)}]}}]}]
        obstacles.append(entry)
    taken = [(b[2], b[3]) for b in layout["buildings"]] + [(o[1], o[2]) for o in
                                                            layout["obstacles"]]
    ground = island_ground(theme, layout["look"], rng, taken)
    buildings = {"id": buildings_id, "name": "Buildings", "children": children}
    island = {
        "id": ident,
        "name": "Island%d" % (index + 1),
        "position": [index * ISLAND_SPACING, 0, 0],
        "components": [{
            "type": "Island",
            "fields": {"PercentToComplete": layout["percent"], "_first": index == 0,
                       "_buildingsParent": buildings_id},
        }],
        "children": [ground, buildings, {"name": "Obstacles", "children": obstacles}],
    }
    return ident, island


def base_look(scene):
    """The base's palette for the scene, and its props along the curbs, where nothing drives;
    the factory, shop and next-level pad keep their places and colours."""
    theme = THEMES[scene]
    b = theme["base"]
    colour = [{"type": "MeshRenderer", "fields": {"_materials": [{"_color": None}]}}]

    def paint(path, c):
        comps = json.loads(json.dumps(colour))
        comps[0]["fields"]["_materials"][0]["_color"] = c
        return {"path": path, "components": comps}

    overrides = [paint("Ground", b["ground"]), paint("CurbWest", b["curb"]),
                 paint("CurbEast", b["curb"]), paint("CurbSouth", b["curb"]),
                 paint("FrontWall", b["wall"])]
    rng = random.Random(77 + scene)
    spots = [(-10.2, 8.4), (10.2, 8.4), (-10.6, 5.0), (10.6, 5.0), (-11.3, 1.6), (11.3, 1.6)]
    props = [prop(kind, x, z, rng, 0.8) for kind, (x, z) in zip(theme["baseProps"], spots)]
    # Low ones beside the next-level pad, in view of the base camera.
    props += [prop(kind, x, -7.4, rng, 0.7) for kind, x in zip(theme["baseLow"], (-3.1, 3.1))]
    props.append(mesh("Yard", [-7, 0.012, -5], [7.4, 0.02, 6.2], shade(b["ground"], 0.9)))
    return overrides, {"name": "BaseProps", "position": [0, 0, -32], "children": props}


# The tutorial's ring round the first house: where to drive round it (the middle of the four
# to eight units that work), drawn as a line on the ground.
GUIDE_RADIUS = 6.0
GUIDE_POINTS = 48


def circle_guide_line():
    points = [r3([GUIDE_RADIUS * math.cos(a), 0, GUIDE_RADIUS * math.sin(a)])
              for a in (2 * math.pi * n / GUIDE_POINTS for n in range(GUIDE_POINTS + 1))]
    return [{"type": "LineRenderer",
             "fields": {"_positions": points, "_width": 0.3, "_color": "#FFF4C2",
                        "_useWorldSpace": False}}]


def write_scene(number, islands, written):
    scene_index = number - 1
    path = os.path.join(ROOT, "scenes", "Level%d.json" % number)
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene["objects"]
    entries = [island_entry(scene_index, i, layout, written) for i, layout in enumerate(islands)]
    # The islands replace the old ones where the first of them stood.
    at = next(i for i, o in enumerate(objects)
              if any(c.get("type") == "Island" for c in o.get("components", [])))
    kept = [o for o in objects if not any(c.get("type") == "Island"
                                          for c in o.get("components", []))
            and o.get("name") != "BaseProps"]
    overrides, props = base_look(scene_index)
    objects[:] = kept[:at] + [island for _, island in entries] + [props] + kept[at:]
    for o in objects:
        for c in o.get("components", []):
            if c.get("type") == "GameManager":
                c["fields"]["Islands"] = [ident for ident, _ in entries]
            if c.get("type") == "DataStorage":
                c["fields"]["BuildingParams"] = ["tuning/BuildParams%d.json" % i
                                                 for i in range(len(LEVEL_COLOURS))]
            if c.get("type") == "Camera":
                c["fields"]["_clearColor"] = THEMES[scene_index]["water"]
        if o.get("id") == "firstEnemyArrow":
            first = islands[0]["buildings"][0]
            o["position"] = [first[2], 7, first[3]]
        if o.get("id") == "circleGuide":
            first = islands[0]["buildings"][0]
            o["position"] = [first[2], 0.05, first[3]]
            o["components"] = circle_guide_line()
            o.pop("children", None)
        if o.get("prefab") == "prefabs/Base.json":
            o["overrides"] = overrides
    add_confetti(objects)
    jsonfmt.write(path, scene)


def write_obstacles():
    os.makedirs(os.path.join(ROOT, "prefabs", "obstacles"), exist_ok=True)
    for kind, make in OBSTACLES.items():
        jsonfmt.write(os.path.join(ROOT, "prefabs", "obstacles", "%s.json" % kind), make())


def main():
    # Only what the scenes place is written; what an older layout left behind goes.
    buildings = os.path.join(ROOT, "prefabs", "buildings")
    for folder, _, files in os.walk(buildings, topdown=False):
        for f in files:
            if f.endswith(".json"):
                os.remove(os.path.join(folder, f))
    write_obstacles()
    written = {}
    for number, islands in enumerate(layouts(), start=1):
        write_scene(number, islands, written)
    for folder, dirs, files in os.walk(buildings, topdown=False):
        if folder != buildings and not os.listdir(folder):
            os.rmdir(folder)


# Confetti for the congratulation screen: bursts in front of the main camera, fired by their
# animators' "Play" trigger (the clip's event plays the particle system).
CONFETTI = [  # name, place before the camera, turn, colour, speed, spread
    ("ConfettiLeft", [-4.5, -6, 14], [0, 0, -22], "#F5C242", 17, 22),
    ("ConfettiRight", [4.5, -6, 14], [0, 0, 22], "#FF7BAC", 17, 22),
    ("ConfettiTopLeft", [-2.5, 5, 14], [0, 0, 0], "#6FB7E9", 6, 180),
    ("ConfettiTopRight", [2.5, 5, 14], [0, 0, 0], "#7BD66B", 6, 180)]


def confetti_entries():
    entries = []
    for name, position, rotation, colour, speed, spread in CONFETTI:
        entries.append({
            "id": name,
            "name": name,
            "position": position,
            "rotation": rotation,
            "components": [
                {"type": "ParticleSystem",
                 "fields": {"_burst": {"_count": 80, "_speed": speed, "_speedRandomness": 0.5,
                                       "_lifetime": 2.4, "_size": 0.26, "_color": colour,
                                       "_gravity": 0.35, "_spreadAngle": spread}}},
                {"type": "Animator",
                 "fields": {"_states": [{"_trigger": "Play",
                                         "_clip": "animations/ConfettiBurst.json"}],
                            "_unscaledTime": True}},
            ],
        })
    return entries


def add_confetti(objects):
    for o in objects:
        if o.get("name") == "Main Camera":
            o["children"] = confetti_entries()
        if o.get("prefab") == "prefabs/GameUI.json":
            o["overrides"] = [{
                "path": "InGameMenu/Congratulations",
                "components": [{"type": "CongratulationScreen",
                                "fields": {"Confetties": [name for name, *_ in CONFETTI]}}],
            }]


if __name__ == "__main__":
    main()
