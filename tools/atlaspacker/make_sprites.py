#!/usr/bin/env python3
"""Writes the starter SVG sprites under assets/sprites/.

The committed SVGs are the sources: edit them by hand. This script only
exists to (re)create the family of similar pieces in one consistent style
(night blue and gold) and overwrites the files it knows about when run:
    python3 tools/atlaspacker/make_sprites.py
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sprites")

NAVY, NAVY_DARK, NAVY_LIGHT = "#1b2a5e", "#0e1838", "#2f4690"
GOLD, GOLD_DARK, GOLD_LIGHT = "#f5c542", "#c98a12", "#ffe48a"
RED, RED_DARK = "#e8453c", "#9e1f1a"
GREY, GREY_DARK = "#9aa3b5", "#5d6577"
WHITE = "#ffffff"
FONT = "font-family='DejaVu Sans' font-weight='bold'"


def svg(w, h, body, defs="", extra=""):
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{w}' height='{h}' viewBox='0 0 {w} {h}'{extra}>\n"
            + (f"<defs>{defs}</defs>\n" if defs else "") + body + "\n</svg>\n")


def grad(gid, top, bottom):
    return (f"<linearGradient id='{gid}' x1='0' y1='0' x2='0' y2='1'>"
            f"<stop offset='0' stop-color='{top}'/><stop offset='1' stop-color='{bottom}'/></linearGradient>")


def text(x, y, s, size, fill=WHITE, stroke=None, sw=0, anchor="middle"):
    st = f" stroke='{stroke}' stroke-width='{sw}' paint-order='stroke'" if stroke else ""
    return f"<text x='{x}' y='{y}' font-size='{size}' {FONT} text-anchor='{anchor}' fill='{fill}'{st}>{s}</text>"


def coin(cx, cy, r, face=GOLD, rim=GOLD_DARK, mark="$"):
    return (f"<circle cx='{cx}' cy='{cy}' r='{r}' fill='{rim}'/>"
            f"<circle cx='{cx}' cy='{cy}' r='{r * 0.82:.1f}' fill='{face}'/>"
            f"<circle cx='{cx - r * 0.3:.1f}' cy='{cy - r * 0.35:.1f}' r='{r * 0.18:.1f}' fill='{GOLD_LIGHT}' opacity='0.8'/>"
            + text(cx, cy + r * 0.36, mark, r * 1.0, fill=GOLD_DARK))


def write(atlas, name, content, meta=None):
    folder = os.path.join(ROOT, atlas)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".svg"), "w") as f:
        f.write(content)
    if meta:
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(meta, f)
            f.write("\n")


def light_atlas():
    a = "SpriteAtlas/LightAtlas"
    labels = ["1", "5", "25", "100", "500", "1K", "5K"]
    for i, label in enumerate(labels):
        size = 44 if len(label) <= 2 else 34
        write(a, f"theme01_num{i:02d}", svg(96, 64,
              f"<rect x='2' y='2' width='92' height='60' rx='14' fill='{NAVY_DARK}' stroke='{GOLD}' stroke-width='4'/>"
              + text(48, 32 + size * 0.36, label, size, fill=WHITE, stroke=GOLD_DARK, sw=3)))
    for name, lit in (("lighthouse01", True), ("lighthouse02", False)):
        beam = (f"<path d='M40 26 L2 8 L2 44 Z' fill='{GOLD_LIGHT}' opacity='0.55'/>"
                f"<path d='M56 26 L94 8 L94 44 Z' fill='{GOLD_LIGHT}' opacity='0.55'/>") if lit else ""
        lamp = GOLD_LIGHT if lit else GREY_DARK
        body = RED if lit else GREY
        stripe = WHITE if lit else "#c8ccd6"
        write(a, name, svg(96, 128, beam +
              f"<rect x='38' y='16' width='20' height='18' rx='3' fill='{lamp}' stroke='{NAVY_DARK}' stroke-width='3'/>"
              f"<path d='M34 16 L48 4 L62 16 Z' fill='{NAVY_DARK}'/>"
              f"<path d='M36 36 L60 36 L66 118 L30 118 Z' fill='{body}' stroke='{NAVY_DARK}' stroke-width='3'/>"
              f"<path d='M34.6 58 L61.4 58 L62.8 76 L33.2 76 Z' fill='{stripe}'/>"
              f"<path d='M32.4 92 L63.6 92 L64.6 104 L31.4 104 Z' fill='{stripe}'/>"
              f"<rect x='20' y='116' width='56' height='10' rx='4' fill='{NAVY_DARK}'/>", extra=" data-pivot='0.5 0'"))
    for name, lit in (("moonlight01", True), ("moonlight02", False)):
        fill = GOLD if lit else GREY_DARK
        glow = f"<circle cx='32' cy='32' r='30' fill='{GOLD_LIGHT}' opacity='0.35'/>" if lit else ""
        write(a, name, svg(64, 64, glow +
              f"<path d='M40 8 A24 24 0 1 0 56 44 A19 19 0 1 1 40 8 Z' fill='{fill}' stroke='{NAVY_DARK}' stroke-width='3'/>"))


def slots_atlas():
    a = "SpriteAtlas/SlotsAtlas"
    frame = lambda inner: svg(128, 128, f"<rect x='4' y='4' width='120' height='120' rx='18' fill='{NAVY}' stroke='{GOLD}' stroke-width='5'/>" + inner)
    seven = lambda fill, edge: text(64, 88, "777", 46, fill=fill, stroke=edge, sw=5)
    write(a, "slots_icon1", frame(seven("#4fd36a", "#14602a")))
    write(a, "slots_icon2", frame(seven(GOLD, GOLD_DARK)))
    write(a, "slots_icon3", frame(coin(48, 54, 26, face="#8fd0ff", rim="#2c7fc0", mark="T") + coin(80, 62, 22, face="#8fd0ff", rim="#2c7fc0", mark="T")
                                  + text(64, 114, "150", 26, fill=WHITE, stroke=NAVY_DARK, sw=4)))
    write(a, "slots_icon4", frame(coin(50, 54, 26) + coin(80, 60, 22) + text(64, 114, "100", 26, fill=WHITE, stroke=NAVY_DARK, sw=4)))
    write(a, "slots_icon5", frame(f"<rect x='22' y='34' width='84' height='58' rx='8' fill='{RED}' stroke='{WHITE}' stroke-width='4'/>"
                                  f"<rect x='58' y='34' width='12' height='58' fill='{GOLD}'/>"
                                  f"<path d='M64 34 C50 14 36 26 56 34 M64 34 C78 14 92 26 72 34' stroke='{GOLD}' stroke-width='5' fill='none'/>"
                                  + text(64, 116, "CARD", 20, fill=WHITE, stroke=NAVY_DARK, sw=3)))
    write(a, "slots_icon6", frame(seven("#c46cff", "#4b1680")))


def roulette_atlas():
    a = "SpriteAtlas/RouletteAtlas"
    def banner(label, size, w=300):
        return svg(w, 80, f"<rect x='4' y='8' width='{w - 8}' height='64' rx='32' fill='{NAVY_DARK}' stroke='{GOLD}' stroke-width='5'/>"
                   + text(w / 2, 40 + size * 0.36, label, size, fill=GOLD, stroke=NAVY_DARK, sw=3))
    write(a, "nighttext", banner("CRAZY NIGHT", 36))
    write(a, "nighttext_jp", banner("クレイジーナイト", 32))
    write(a, "taptap", banner("TAP TAP!", 38, w=220))
    write(a, "tap_jp", banner("タップ!", 38, w=220))


def button(w, h, top, bottom, edge):
    d = grad("g", top, bottom)
    return svg(w, h, f"<rect x='2' y='2' width='{w - 4}' height='{h - 4}' rx='{h / 2 - 6:.0f}' fill='url(#g)' stroke='{edge}' stroke-width='4'/>"
               f"<rect x='{h / 3:.0f}' y='8' width='{w - 2 * h / 3:.0f}' height='{h / 5:.0f}' rx='{h / 10:.0f}' fill='{WHITE}' opacity='0.3'/>", defs=d)


def ui_atlas():
    a = "SpriteAtlas/UIAtlas"
    for w in (162, 84, 134):
        write(a, f"btn_red_{w}", button(w, 64, "#ff7a5c", RED_DARK, "#6b120e"), {"border": [30, 30, 30, 30]})
    for w in (162, 84):
        write(a, f"btn_grey_{w}", button(w, 64, "#c9cfdb", GREY_DARK, "#3d4352"), {"border": [30, 30, 30, 30]})
    # frames: toast (26), coin reward hint (34), token reward hint (17)
    write(a, "frm26", svg(96, 64, f"<rect x='2' y='2' width='92' height='60' rx='18' fill='{NAVY_DARK}' fill-opacity='0.88' stroke='{GOLD}' stroke-width='3'/>"), {"border": [24, 24, 24, 24]})
    write(a, "frm34", svg(96, 64, 
          f"<rect x='2' y='2' width='92' height='60' rx='16' fill='{GOLD}' stroke='{GOLD_DARK}' stroke-width='4'/>"
          f"<rect x='8' y='8' width='80' height='14' rx='7' fill='{GOLD_LIGHT}' opacity='0.6'/>"), {"border": [22, 22, 22, 22]})
    write(a, "frm17", svg(96, 64, f"<rect x='2' y='2' width='92' height='60' rx='16' fill='{NAVY_LIGHT}' stroke='#8fd0ff' stroke-width='4'/>"
          f"<rect x='8' y='8' width='80' height='14' rx='7' fill='{WHITE}' opacity='0.25'/>"), {"border": [22, 22, 22, 22]})
    write(a, "panel_bg", svg(128, 128, 
          f"<rect x='3' y='3' width='122' height='122' rx='28' fill='{NAVY}' stroke='{GOLD}' stroke-width='6'/>"
          f"<rect x='12' y='12' width='104' height='104' rx='20' fill='none' stroke='{GOLD_LIGHT}' stroke-opacity='0.5' stroke-width='2'/>",
          extra=" data-border='40 40 40 40'"))
    write(a, "panel_title", svg(256, 72, f"<path d='M8 10 H248 L236 36 L248 62 H8 L20 36 Z' fill='{RED}' stroke='{GOLD}' stroke-width='4'/>"), {"border": [40, 0, 40, 0]})
    write(a, "white", svg(16, 16, f"<rect width='16' height='16' fill='{WHITE}'/>"), {"border": [4, 4, 4, 4]})
    write(a, "icn_token", svg(64, 64, coin(32, 32, 28, face="#8fd0ff", rim="#2c7fc0", mark="T")))
    write(a, "icn_dollar", svg(64, 64, coin(32, 32, 28)))
    write(a, "icn_giftcard", svg(64, 64, f"<rect x='4' y='14' width='56' height='38' rx='6' fill='{RED}' stroke='{WHITE}' stroke-width='3'/>"
          f"<rect x='28' y='14' width='8' height='38' fill='{GOLD}'/><rect x='4' y='28' width='56' height='7' fill='{GOLD}'/>"))
    write(a, "icn_energy", svg(64, 64, f"<circle cx='32' cy='32' r='29' fill='{NAVY_DARK}' stroke='{GOLD}' stroke-width='3'/>"
          f"<path d='M36 8 L16 36 H30 L26 56 L48 26 H34 Z' fill='{GOLD}' stroke='{GOLD_DARK}' stroke-width='2' stroke-linejoin='round'/>"))
    write(a, "btn_close", svg(64, 64, f"<circle cx='32' cy='32' r='28' fill='{RED}' stroke='{WHITE}' stroke-width='4'/>"
          f"<path d='M21 21 L43 43 M43 21 L21 43' stroke='{WHITE}' stroke-width='7' stroke-linecap='round'/>"))
    write(a, "icn_hourglass", svg(64, 64, f"<path d='M16 6 H48 M16 58 H48' stroke='{GOLD}' stroke-width='6' stroke-linecap='round'/>"
          f"<path d='M20 8 C20 26 30 28 30 32 C30 36 20 38 20 56 H44 C44 38 34 36 34 32 C34 28 44 26 44 8 Z' fill='{NAVY_LIGHT}' stroke='{GOLD}' stroke-width='3'/>"
          f"<path d='M24 54 C26 44 31 42 32 40 C33 42 38 44 40 54 Z' fill='{GOLD_LIGHT}'/>"))
    write(a, "icn_wall", svg(64, 64, "".join(
          f"<rect x='{x}' y='{y}' width='18' height='10' rx='2' fill='{RED}' stroke='{NAVY_DARK}' stroke-width='2'/>"
          for y, xs in ((10, (4, 23, 42)), (22, (13, 32)), (34, (4, 23, 42)), (46, (13, 32))) for x in xs)))
    write(a, "icn_shake", svg(64, 64, f"<rect x='18' y='10' width='28' height='44' rx='5' fill='{NAVY_LIGHT}' stroke='{GOLD}' stroke-width='3'/>"
          f"<path d='M10 20 Q4 32 10 44 M54 20 Q60 32 54 44' stroke='{GOLD_LIGHT}' stroke-width='4' fill='none' stroke-linecap='round'/>"
          + coin(32, 32, 9)))
    write(a, "icn_baffle", svg(64, 64, f"<rect x='6' y='40' width='52' height='10' rx='3' fill='{GREY}' stroke='{NAVY_DARK}' stroke-width='2'/>"
          f"<path d='M14 12 L50 48 M50 12 L14 48' stroke='{RED}' stroke-width='7' stroke-linecap='round'/>"))


def collections_atlas():
    a = "SpriteAtlas/CollectionsAtlas"
    tints = ["#5fd0c0", "#7fb0ff", "#ffb45a"]
    for i, tint in enumerate(tints, start=1):
        bottle = (f"<rect x='38' y='8' width='20' height='10' rx='3' fill='#b07a46'/>"
                  f"<path d='M40 18 H56 V34 C72 40 76 52 76 70 V102 C76 110 70 116 62 116 H34 C26 116 20 110 20 102 V70 C20 52 24 40 40 34 Z' "
                  f"fill='{tint}' fill-opacity='0.75' stroke='{WHITE}' stroke-width='3'/>"
                  f"<rect x='32' y='62' width='32' height='36' rx='3' fill='#f3e2b8' transform='rotate(-8 48 80)'/>"
                  f"<path d='M30 56 V96' stroke='{WHITE}' stroke-width='4' stroke-linecap='round' opacity='0.6'/>")
        write(a, f"icn_bottle_{i}", svg(96, 124, bottle))
        shadow = (f"<rect x='38' y='8' width='20' height='10' rx='3' fill='{NAVY_DARK}' fill-opacity='0.6'/>"
                  f"<path d='M40 18 H56 V34 C72 40 76 52 76 70 V102 C76 110 70 116 62 116 H34 C26 116 20 110 20 102 V70 C20 52 24 40 40 34 Z' "
                  f"fill='{NAVY_DARK}' fill-opacity='0.6' stroke='{NAVY_LIGHT}' stroke-width='3'/>"
                  + text(48, 88, "?", 36, fill=NAVY_LIGHT))
        write(a, f"icn_bottle_shadow_{i}", svg(96, 124, shadow))


def click_fx():
    a = "SpriteAtlas/click_fx"
    frames = 6
    for n in range(1, frames + 1):
        k = n / frames
        r = 10 + 36 * k
        op = 1.0 - 0.8 * k
        rays = "".join(
            f"<path d='M{48 + (r - 8) * c:.1f} {48 + (r - 8) * s:.1f} L{48 + (r + 6) * c:.1f} {48 + (r + 6) * s:.1f}' stroke='{GOLD_LIGHT}' stroke-width='4' stroke-linecap='round'/>"
            for c, s in ((1, 0), (0.707, 0.707), (0, 1), (-0.707, 0.707), (-1, 0), (-0.707, -0.707), (0, -1), (0.707, -0.707)))
        write(a, f"click_fx_{n:02d}", svg(96, 96, f"<g opacity='{op:.2f}'><circle cx='48' cy='48' r='{r:.1f}' fill='none' stroke='{GOLD}' stroke-width='{6 - 4 * k:.1f}'/>{rays}</g>"))


def country_atlases():
    # Cash-out art that differs by country: the currency of the payout.
    for country, mark, label in (("gb", "£", "GBP"), ("us", "$", "USD")):
        a = f"{country}/SpriteAtlas/LocalAtlas"
        write(a, "icn_cash", svg(64, 64, coin(32, 32, 28, mark=mark)))
        write(a, "icn_cash_big", svg(128, 128, coin(64, 64, 58, mark=mark)))
        write(a, "cash_banner", svg(240, 72, f"<rect x='3' y='6' width='234' height='60' rx='14' fill='#2e9c4a' stroke='{GOLD}' stroke-width='4'/>"
              + coin(40, 36, 22, mark=mark) + text(144, 50, f"{mark}  {label}", 34, fill=WHITE, stroke="#14602a", sw=3)))


if __name__ == "__main__":
    light_atlas()
    slots_atlas()
    roulette_atlas()
    ui_atlas()
    collections_atlas()
    click_fx()
    country_atlases()
    print("sprites written under", os.path.normpath(ROOT), file=sys.stderr)
