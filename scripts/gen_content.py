#!/usr/bin/env python3
"""Writes the generated part of the game's content: the building and obstacle prefabs and the
island rows of the three level scenes. The files it writes stay checked in; run it again after
changing a layout here (python3 scripts/gen_content.py) and commit what it changed.

Everything else in the level scenes (cameras, base, vehicle, tutorial) is left as it stands."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import jsonfmt  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BUILDING_LAYER = 6
ISLAND_SPACING = 200  # islands stand this far apart along x

# One colour per building level (the tuning table's entry): what a part is worth at a glance.
LEVEL_COLOURS = ["#F4D58D", "#6FB7E9", "#E0684B"]
LEVEL_NAMES = ["Cream", "Blue", "Brick"]


def shade(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % tuple(max(0, min(255, round(c * factor))) for c in (r, g, b))


def r3(v):
    return [round(x, 3) for x in v]


def box(colour):
    return [
        {"type": "MeshFilter", "fields": {"_primitive": "Box"}},
        {"type": "MeshRenderer", "fields": {"_materials": [{"_color": colour}]}},
    ]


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
    and its fragments (child 1), as the part expects."""

    def __init__(self, name, level):
        self.name = name
        self.level = level
        self.parts = []

    def part(self, name, position, scale, rotation=None, colour=None, column_of=None):
        colour = colour or LEVEL_COLOURS[self.level]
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
                "scale": r3(scale),
                "components": box(colour) + [{"type": "BoxCollider"},
                                             {"type": "BuildPart", "fields": fields}],
            },
            {"name": "Fragments", "active": False,
             "children": fragments(scale, colour, grid_for(scale))},
        ]
        self.parts.append(holder)

    def prefab(self):
        return {"objects": [{"name": self.name, "children": self.parts}]}


def walls_and_columns(h, width, depth, height, y0=0.0, tag="", columns=True, carried_by=None):
    """Four walls round a width x depth footprint, with corner columns carrying them. Walls
    above the ball's reach fall with the walls below them (carried_by: upper wall -> two)."""
    t = 0.4
    y = y0 + height / 2
    hw, hd = width / 2, depth / 2
    below = carried_by or {}
    h.part("WallFront" + tag, [0, y, -hd], [width - 0.6, height, t],
           column_of=below.get("WallFront"))
    h.part("WallBack" + tag, [0, y, hd], [width - 0.6, height, t],
           column_of=below.get("WallBack"))
    h.part("WallLeft" + tag, [-hw, y, 0], [depth - 0.6, height, t], rotation=[0, 90, 0],
           column_of=below.get("WallLeft"))
    h.part("WallRight" + tag, [hw, y, 0], [depth - 0.6, height, t], rotation=[0, 90, 0],
           column_of=below.get("WallRight"))
    if not columns:
        return
    for zname, z, wz in (("Front", -hd, "WallFront"), ("Back", hd, "WallBack")):
        for xname, x, wx in (("Left", -hw, "WallLeft"), ("Right", hw, "WallRight")):
            h.part("Column" + zname + xname + tag, [x, y, z], [0.6, height, 0.6],
                   colour=shade(LEVEL_COLOURS[h.level], 0.92),
                   column_of=[wz + tag, wx + tag])


def roof_colour(level):
    return shade(LEVEL_COLOURS[level], 0.82)


def cottage(level):
    h = House("Cottage", level)
    walls_and_columns(h, 4.6, 4.6, 2.8)
    # The ball swings low: a roof comes down once the walls holding it are gone.
    h.part("Roof", [0, 3.0, 0], [5.4, 0.4, 5.4], colour=roof_colour(level),
           column_of=["WallFront", "WallBack"])
    return h


def long_house(level):
    h = House("LongHouse", level)
    t, height = 0.4, 2.6
    y = height / 2
    for name, x in (("West", -2.2), ("East", 2.2)):
        h.part("WallFront" + name, [x, y, -2.2], [4.2, height, t])
        h.part("WallBack" + name, [x, y, 2.2], [4.2, height, t])
    h.part("WallLeft", [-4.5, y, 0], [4.0, height, t], rotation=[0, 90, 0])
    h.part("WallRight", [4.5, y, 0], [4.0, height, t], rotation=[0, 90, 0])
    for z, zn in ((-2.2, "Front"), (2.2, "Back")):
        h.part("Column%sMiddle" % zn, [0, y, z], [0.6, height, 0.6],
               colour=shade(LEVEL_COLOURS[level], 0.92),
               column_of=["Wall%sWest" % zn, "Wall%sEast" % zn])
    for name, x in (("West", -2.25), ("East", 2.25)):
        h.part("Roof" + name, [x, 2.8, 0], [4.7, 0.4, 5.2], colour=roof_colour(level),
               column_of=["WallFront" + name, "WallBack" + name])
    return h


def two_storey(level):
    h = House("TwoStorey", level)
    walls_and_columns(h, 4.6, 4.6, 2.4)
    upper = {"WallFront": ["WallFront", "WallLeft"], "WallBack": ["WallBack", "WallRight"],
             "WallLeft": ["WallLeft", "WallBack"], "WallRight": ["WallRight", "WallFront"]}
    walls_and_columns(h, 4.6, 4.6, 2.4, y0=2.6, tag="Upper", columns=False, carried_by=upper)
    h.part("Floor", [0, 2.5, 0], [5.0, 0.2, 5.0], colour=shade(LEVEL_COLOURS[level], 0.8),
           column_of=["WallFront", "WallBack"])
    h.part("Roof", [0, 5.2, 0], [5.4, 0.4, 5.4], colour=roof_colour(level),
           column_of=["WallFrontUpper", "WallBackUpper"])
    return h


def barn(level):
    h = House("Barn", level)
    walls_and_columns(h, 6.0, 5.0, 3.0)
    h.part("RoofLeft", [-1.55, 3.9, 0], [3.6, 0.35, 5.6], rotation=[0, 0, 28],
           colour=roof_colour(level), column_of=["WallLeft", "WallFront"])
    h.part("RoofRight", [1.55, 3.9, 0], [3.6, 0.35, 5.6], rotation=[0, 0, -28],
           colour=roof_colour(level), column_of=["WallRight", "WallBack"])
    h.part("Chimney", [1.6, 4.6, 1.2], [0.6, 1.4, 0.6], colour=shade(LEVEL_COLOURS[level], 0.6),
           column_of=["WallRight", "WallBack"])
    return h


def hut(level):
    """The first house a player meets: small enough to circle close, with no corner columns for
    a swing to glance off, and rickety: its walls lean on one another, so once one wall is down
    the rest of the house follows."""
    h = House("Hut", level)
    t, size, height = 0.4, 3.4, 2.4
    y, half = height / 2, size / 2
    h.part("WallFront", [0, y, -half], [size + t, height, t], column_of=["WallRight"] * 2)
    h.part("WallRight", [half, y, 0], [size - t, height, t], rotation=[0, 90, 0],
           column_of=["WallBack"] * 2)
    h.part("WallBack", [0, y, half], [size + t, height, t], column_of=["WallLeft"] * 2)
    h.part("WallLeft", [-half, y, 0], [size - t, height, t], rotation=[0, 90, 0],
           column_of=["WallFront"] * 2)
    h.part("Roof", [0, height + 0.2, 0], [size + 0.8, 0.4, size + 0.8], colour=roof_colour(level),
           column_of=["WallFront", "WallBack"])
    return h


HOUSE_KINDS = {"Hut": hut, "Cottage": cottage, "LongHouse": long_house, "TwoStorey": two_storey, "Barn": barn}


def single_piece(name, size, colour, hp, items, grid):
    """A building that breaks as a whole, into the pieces of its grid."""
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
                "scale": size,
                "components": box(colour) + [
                    {"type": "BoxCollider"},
                    {"type": "SuperBuilding",
                     "fields": {"HP": hp, "ItemCount": items, "_piecesParent": "pieces",
                                "_hitVFX": "dust"}},
                ],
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


# Single-piece buildings: (size, hit points, loot) per level; towers are tall and pay well.
SINGLE_PIECE = {
    "Tower": ([3.2, 6, 3.2], [30, 60, 140], [6, 9, 14], [2, 3, 2]),
    "Shed": ([2.6, 2.2, 2.6], [15, 30, 70], [3, 5, 8], [2, 1, 2]),
}


def obstacle_piece(name, position, scale, colour, primitive="Box", rotation=None):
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
    return o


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
    pieces = [obstacle_piece("Crate", p, [1.0, 1.0, 1.0], shade(wood, f), rotation=[0, a, 0])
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


OBSTACLES = {"Fence": fence, "Crates": crates, "Rocks": rocks, "Tree": tree}


# The islands, per level scene. Each building: (kind, level, x, z, yaw); kinds are the house
# kinds, "Tower" and "Shed". The playing position is island 0's; the vehicle comes in from the
# base at z = -22 along the path at x = 0. Buildings stand at least 11 units apart so that the
# vehicle can circle each. Obstacles: (kind, x, z, yaw).
LAYOUTS = [
    [  # Level 1: learn the swing on cream houses, then the first blue ones.
        {"percent": 0.7,
         "buildings": [("Hut", 0, -7, 2, 0, "HouseCream1"), ("Shed", 0, 8, 4, 0),
                       ("LongHouse", 0, 0, 17, 0), ("TwoStorey", 0, -13, 15, 0),
                       ("Tower", 0, -11, 28, 0), ("Cottage", 0, 9, 31, 15)],
         "obstacles": [("Crates", 12, -12, 0), ("Fence", -12, -12, 0), ("Tree", 15, 16, 0)]},
        {"percent": 0.7,
         "buildings": [("Barn", 0, 9, 0, 0), ("Cottage", 0, -10, -4, 0), ("Shed", 1, -9, 12, 0),
                       ("TwoStorey", 0, 6, 16, 0), ("Cottage", 1, -8, 28, 30),
                       ("Tower", 0, 10, 33, 0)],
         "obstacles": [("Fence", 0, 6, 90), ("Rocks", -15, 20, 0), ("Crates", 0, 28, 0),
                       ("Tree", 16, 8, 0)]},
        {"percent": 0.55,
         "buildings": [("LongHouse", 1, 0, 4, 0), ("Cottage", 0, -12, -8, 0),
                       ("Cottage", 1, 12, -8, 0), ("Barn", 0, -10, 20, 90),
                       ("TwoStorey", 1, 10, 20, 0), ("Tower", 1, 0, 33, 0), ("Shed", 0, -14, 35, 0)],
         "obstacles": [("Fence", 0, -9, 0), ("Rocks", 0, 13, 0), ("Tree", -5, 28, 0),
                       ("Crates", 16, 30, 0)]},
    ],
    [  # Level 2: blue houses, towers and obstacles in the way.
        {"percent": 0.55,
         "buildings": [("Cottage", 1, -10, 0, 0, "HouseBlue1"), ("TwoStorey", 0, 0, 8, 45),
                       ("Tower", 1, 10, 2, 0), ("Barn", 1, -6, 22, 0),
                       ("Cottage", 0, 8, 28, 0), ("Tower", 0, -12, 35, 0)],
         "obstacles": [("Fence", 0, -8, 0), ("Crates", -15, 12, 0), ("Rocks", 14, 15, 0)]},
        {"percent": 0.5,
         "buildings": [("LongHouse", 1, -8, -6, 90), ("Barn", 1, 9, -4, 0),
                       ("Shed", 2, 0, 9, 0), ("TwoStorey", 1, -11, 20, 0),
                       ("Cottage", 1, 11, 20, 0), ("Tower", 1, 0, 33, 0),
                       ("Cottage", 2, -12, 36, 0)],
         "obstacles": [("Tree", 0, -14, 0), ("Fence", -3, 2, 90), ("Crates", 6, 11, 0),
                       ("Rocks", 15, 34, 0), ("Tree", -16, 6, 0)]},
        {"percent": 0.5,
         "buildings": [("TwoStorey", 1, 0, 2, 0), ("Cottage", 2, -12, -8, 0),
                       ("Barn", 1, 12, -6, 90), ("LongHouse", 2, -9, 18, 0),
                       ("Tower", 2, 11, 16, 0), ("Cottage", 1, 0, 30, 0),
                       ("Shed", 1, -13, 35, 0), ("Shed", 2, 13, 33, 0)],
         "obstacles": [("Fence", 0, -9, 0), ("Rocks", 0, 12, 0), ("Crates", -4, 25, 0),
                       ("Tree", 6, 24, 0), ("Fence", 16, 4, 90)]},
    ],
    [  # Level 3: brick houses that need the upgrades.
        {"percent": 0.65,
         "buildings": [("Barn", 1, -9, 0, 0, "HouseBrick1"), ("Cottage", 2, 9, 2, 0),
                       ("TwoStorey", 1, 0, 16, 0), ("Tower", 2, -11, 30, 0),
                       ("LongHouse", 2, 8, 30, 0)],
         "obstacles": [("Fence", 0, -9, 0), ("Rocks", -15, 14, 0), ("Crates", 15, 15, 0),
                       ("Tree", 0, 5, 0)]},
        {"percent": 0.6,
         "buildings": [("TwoStorey", 2, -10, -4, 0), ("Barn", 2, 10, -2, 90),
                       ("Cottage", 2, 0, 12, 0), ("LongHouse", 1, -9, 26, 90),
                       ("Tower", 2, 10, 24, 0), ("Shed", 2, 0, 36, 0),
                       ("Shed", 1, -14, 38, 0)],
         "obstacles": [("Crates", 0, -10, 0), ("Tree", -16, 10, 0), ("Fence", 6, 16, 90),
                       ("Rocks", 0, 25, 0), ("Fence", 14, 36, 0)]},
        {"percent": 0.4,
         "buildings": [("LongHouse", 2, 0, 2, 0), ("TwoStorey", 2, -12, -9, 0),
                       ("Barn", 2, 12, -8, 0), ("Tower", 2, -11, 17, 0),
                       ("Cottage", 2, 11, 17, 0), ("TwoStorey", 2, 0, 28, 0),
                       ("Tower", 2, -12, 36, 0), ("Barn", 2, 12, 36, 90)],
         "obstacles": [("Fence", 0, -9, 0), ("Rocks", 0, 13, 0), ("Crates", -5, 26, 0),
                       ("Tree", 6, 24, 0), ("Fence", -16, 4, 90), ("Tree", 16, 6, 0)]},
    ],
]


def building_prefab(kind, level):
    if kind in SINGLE_PIECE:
        return "prefabs/buildings/%s%s.json" % (kind, LEVEL_NAMES[level])
    return "prefabs/buildings/%s%s.json" % (kind, LEVEL_NAMES[level])


def write_prefabs():
    os.makedirs(os.path.join(ROOT, "prefabs", "buildings"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "prefabs", "obstacles"), exist_ok=True)
    written = []
    for kind, make in HOUSE_KINDS.items():
        for level in range(len(LEVEL_COLOURS)):
            path = building_prefab(kind, level)
            jsonfmt.write(os.path.join(ROOT, path), make(level).prefab())
            written.append(path)
    for kind, (size, hps, items, grid) in SINGLE_PIECE.items():
        for level in range(len(LEVEL_COLOURS)):
            path = building_prefab(kind, level)
            colour = LEVEL_COLOURS[level] if kind == "Shed" else shade(LEVEL_COLOURS[level], 0.9)
            jsonfmt.write(os.path.join(ROOT, path),
                          single_piece(kind, size, colour, hps[level], items[level], grid))
            written.append(path)
    for kind, make in OBSTACLES.items():
        path = "prefabs/obstacles/%s.json" % kind
        jsonfmt.write(os.path.join(ROOT, path), make())
        written.append(path)
    return written


def island_entry(scene, index, layout):
    ident = "island" if index == 0 else "island%d" % (index + 1)
    buildings_id = "buildings" if index == 0 else "buildings%d" % (index + 1)
    children = []
    for n, b in enumerate(layout["buildings"], start=1):
        kind, level, x, z, yaw = b[:5]
        name = b[5] if len(b) > 5 else "%s%d" % (kind, n)
        entry = {"prefab": building_prefab(kind, level), "name": name, "position": [x, 0, z]}
        if yaw:
            entry["rotation"] = [0, yaw, 0]
        if index == 0 and n == 1:
            entry = {"id": "firstBuilding", **entry}
        if index > 0:
            # Waiting islands keep their buildings asleep until they slide into place.
            entry["active"] = False
        children.append(entry)
    obstacles = []
    for n, (kind, x, z, yaw) in enumerate(layout["obstacles"], start=1):
        entry = {"prefab": "prefabs/obstacles/%s.json" % kind, "name": "%s%d" % (kind, n),
                 "position": [x, 0, z]}
        if yaw:
            entry["rotation"] = [0, yaw, 0]
        obstacles.append(entry)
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
        "children": [{"prefab": "prefabs/IslandGround.json"}, buildings,
                     {"name": "Obstacles", "children": obstacles}],
    }
    return ident, island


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


def write_scene(number, islands):
    path = os.path.join(ROOT, "scenes", "Level%d.json" % number)
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene["objects"]
    entries = [island_entry(number, i, layout) for i, layout in enumerate(islands)]
    # The islands replace the old ones where the first of them stood.
    at = next(i for i, o in enumerate(objects)
              if any(c.get("type") == "Island" for c in o.get("components", [])))
    kept = [o for o in objects if not any(c.get("type") == "Island"
                                          for c in o.get("components", []))]
    objects[:] = kept[:at] + [island for _, island in entries] + kept[at:]
    for o in objects:
        for c in o.get("components", []):
            if c.get("type") == "GameManager":
                c["fields"]["Islands"] = [ident for ident, _ in entries]
        if o.get("id") == "firstEnemyArrow":
            first = islands[0]["buildings"][0]
            o["position"] = [first[2], 7, first[3]]
    add_confetti(objects)
    jsonfmt.write(path, scene)


def main():
    write_prefabs()
    for number, islands in enumerate(LAYOUTS, start=1):
        write_scene(number, islands)


if __name__ == "__main__":
    main()
