#!/usr/bin/env python3
"""Writes assets/samples/scene3d.json: the scene sample's board.

    python3 apps/sample_scene/make_scene3d.py [coins]   (default 600)

Seeded, so the file only changes when this script does.
"""
import json
import math
import random
import sys
from pathlib import Path

coins = int(sys.argv[1]) if len(sys.argv) > 1 else 600
rng = random.Random(7)


def obj(name, position, components, rotation=None, scale=None, children=None, tag=None):
    o = {"name": name, "transform": {"position": position}}
    if rotation:
        o["transform"]["rotation"] = rotation
    if scale:
        o["transform"]["scale"] = scale
    if tag:
        o["tag"] = tag
    o["components"] = components
    if children:
        o["children"] = children
    return o


eye = (0.0, 62.0, 58.0)
target = (0.0, 0.0, -2.0)
pitch = -math.degrees(math.atan2(eye[1] - target[1], eye[2] - target[2]))

coin_children = []
for i in range(coins):
    layer = i // 150
    position = [round(rng.uniform(-18, 18), 3), round(0.7 + layer * 0.45, 3), round(rng.uniform(-2, 32), 3)]
    rotation = [round(rng.uniform(-8, 8), 2), round(rng.uniform(0, 360), 2), 0]
    coin_children.append({"name": f"Coin{i}", "transform": {"position": position, "rotation": rotation,
                                                              "scale": [3.2, 0.4, 3.2]},
                          "components": [{"type": "MeshRenderer", "fields": {
                              "mesh": "Cylinder", "color": [1.0, 0.82, 0.3],
                              "atlas": "SpriteAtlas/UIAtlas", "sprite": "icn_token", "specular": 0.6}}]})

objects = [
    obj("Main Camera", list(eye), [{"type": "Camera", "fields": {
        "fieldOfView": 72, "near": 0.5, "far": 500, "clearColor": "#141424"}},
        {"type": "TapProbe", "fields": {"planeY": 0.5}}], rotation=[round(pitch, 3), 0, 0], tag="MainCamera"),
    obj("Sun", [0, 30, 0], [{"type": "Light", "fields": {
        "direction": [-0.4, -1.0, -0.5], "color": [1.0, 0.97, 0.9], "intensity": 0.9, "ambient": [0.35, 0.35, 0.4]}}]),
    obj("Table", [0, 0, 0], [{"type": "MeshRenderer", "fields": {"mesh": "Box", "color": "#8C5230"}}],
        scale=[40, 1, 70]),
    obj("Pusher", [0, 2.0, -33], [{"type": "MeshRenderer", "fields": {
        "mesh": "Box", "color": [0.3, 0.35, 0.75], "specular": 0.3}}], scale=[38, 3, 6]),
    obj("WallLeft", [-20.5, 3, 0], [{"type": "MeshRenderer", "fields": {
        "mesh": "Box", "color": [0.6, 0.85, 1.0], "alpha": 0.35, "specular": 0.5}}], scale=[1, 6, 70]),
    obj("WallRight", [20.5, 3, 0], [{"type": "MeshRenderer", "fields": {
        "mesh": "Box", "color": [0.6, 0.85, 1.0], "alpha": 0.35, "specular": 0.5}}], scale=[1, 6, 70]),
    obj("Lamp", [-12, 1.5, 30], [{"type": "MeshRenderer", "fields": {
        "mesh": "Sphere", "color": [1.0, 0.2, 0.2], "emissive": [0.6, 0.1, 0.1]}}], scale=[2.5, 2.5, 2.5]),
    obj("Coins", [0, 0, 0], [], children=coin_children),
    obj("Lighthouse", [12, 8, -18], [{"type": "SpriteRenderer", "fields": {
        "atlas": "SpriteAtlas/LightAtlas", "sprite": "lighthouse01", "pixelsPerUnit": 10, "billboard": True}}]),
    obj("Sparks", [-8, 3, 8], [{"type": "ParticleSystem", "fields": {
        "looping": True, "duration": 1.5, "bursts": [{"time": 0, "count": 80}], "maxParticles": 80,
        "lifetime": 1.2, "speed": 12, "speedRandom": 4, "coneAngle": 40, "gravity": [0, -20, 0],
        "startSize": 2.0, "endSize": 0.4, "startColor": [1.0, 0.95, 0.4, 1.0], "endColor": [1.0, 0.3, 0.1, 0.0],
        "blend": "additive", "seed": 3}}]),
]

scene = {"name": "scene3d", "objects": objects}
out = Path(__file__).resolve().parents[2] / "assets" / "samples" / "scene3d.json"
out.write_text(json.dumps(scene, separators=(",", ":")) + "\n")
print(f"wrote {out} with {coins} coins")
