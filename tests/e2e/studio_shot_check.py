#!/usr/bin/env python3
"""Judges a screen dump of the model editor by rules about its view (the window's client area
between the menu bar and toolbar above, 44 pixels, and the status bar below, 19 pixels), its
toolbar, and the preview panel of its file dialog.
Usage: studio_shot_check.py RULE SCREEN.xwd OUT.png X Y WIDTH HEIGHT
  model:    the view's centre region holds a textured model: many pixels that are neither black
            nor white, round the centre, none touching the view's left or right edge.
  group:    the sample group: the fighter in the middle third of the view's middle band and an
            orange cargo pod in each of the outer thirds.
  overlays: the frame-rate text (white pixels near the view's top left corner) and the ground
            plane (white pixels at the view's left edge, at the height of the view's centre).
  toolbar:  the toolbar under the menu bar shows its pictures: the yellow folder of Open, the
            green Play triangle and the light faces of the buttons.
  blank_preview: the file dialog's preview panel is black (nothing selected).
  preview:  the preview panel holds a drawn model round its middle.
  flame:    the engine flame of the fighter seen from behind: warm (yellow, orange) pixels round the
            view's centre.
  no_flame: no engine flame shows (the fighter seen from the front).
  tag_line: the white line of the drawn tag along window row 300 from x 200 to 600, where the hull
            does not hide it (x 205 to 240 and 560 to 595, the hull framed alone spanning 243 to
            557): nearly every column there has a white pixel within 3 rows of the row.
  no_tag_line: most of those columns have none (before the tag is drawn).
  split:    the split view: a white divider cross through the view's middle and a model in each
            quarter; the lower right quarter shows another view than the lower left (Top) one.
  split_top: the same, with the lower right quarter showing what the lower left shows (Top).
  split_lower_right: "split", and the lower right quarter is the active pane: its yellow marks at
            its lower left and upper right corners.
  still, moved: against the screen dump named by PREV_XWD, the view changed by at most 50 pixels,
            or by at least 500.
  window:   the whole window is kept (an open dialog, for the record); it is not one colour.
  background: the sample background picture (red to orange) fills the view's four corners, and the
            model in the middle hides it there.
  beams:    against PREV_XWD (laser off), at least 150 pixels of the view changed both left and right
            of its middle column: the beams of the fighter's two wing guns.
  ring:     against PREV_XWD, at least 40 pixels changed in each quarter round the view's middle: a
            shock-wave ring round the model.
  apart:    against PREV_XWD (just after Destroy Object), the box round the model's pixels grew by
            a tenth: the pieces flew apart.
  mark:     against PREV_XWD (shield off), at least 100 pixels of the view gained more than 40 of
            green, more than they gained of red: the cyan of a shield hit's decal (the faint
            blue tint over the whole shield gains almost no green)."""
import os
import sys

from xwd_check import read_xwd, write_png

TOP = 44     # menu bar and toolbar
BOTTOM = 19  # status bar
MENU = 19
# The preview panel of the file dialog in a window of 800 x 600 (the dialog is centred).
PANEL = (95, 171, 222, 221)


def is_model(px):
    r, g, b = px
    return max(px) > 24 and not (r > 240 and g > 240 and b > 240)


def is_flame(px):
    # Warm: the flame's yellow and orange, never the hull's blue-grey.
    r, g, b = px
    return r > 150 and r >= g and g > b + 40


def window_rule(rule, window):
    if rule == "toolbar":
        bar = [row for row in window[MENU:TOP]]
        yellow = sum(1 for row in bar for px in row[:60] if px[0] > 180 and px[1] > 150 and px[2] < 110)
        green = sum(1 for row in bar for px in row if px[1] > 130 and px[0] < 90 and px[2] < 90)
        faces = sum(1 for row in bar for px in row if min(px) > 170 and max(px) - min(px) < 12)
        print("toolbar: %d yellow, %d green, %d face pixels" % (yellow, green, faces))
        if yellow < 20 or green < 10 or faces < 300:
            sys.exit("studio_shot_check: the toolbar's pictures are not shown")
        return
    px0, py0, pw, ph = PANEL
    inner = [row[px0 + 3:px0 + pw - 3] for row in window[py0 + 3:py0 + ph - 3]]
    n = len(inner) * len(inner[0])
    if rule == "blank_preview":
        lit = sum(1 for row in inner for px in row if max(px) > 30)
        print("preview panel: %d lit pixels" % lit)
        if lit > n // 100:
            sys.exit("studio_shot_check: the preview panel is not blank (%d lit pixels)" % lit)
        return
    pts = [(i, j) for j, row in enumerate(inner) for i, px in enumerate(row) if is_model(px)]
    print("preview panel: %d model pixels" % len(pts))
    if len(pts) < n // 50:
        sys.exit("studio_shot_check: no model in the preview panel (%d pixels)" % len(pts))
    cx = (min(p[0] for p in pts) + max(p[0] for p in pts)) / 2
    cy = (min(p[1] for p in pts) + max(p[1] for p in pts)) / 2
    if abs(cx - len(inner[0]) / 2) > len(inner[0]) / 4 or abs(cy - len(inner) / 2) > len(inner) / 4:
        sys.exit("studio_shot_check: the preview's model is not round the panel's middle %s" % ((cx, cy),))


def split_rule(rule, view, w, vh):
    """The split view: a white divider cross through the view's middle, a model in each quarter;
    the lower right quarter (the active pane) shows another view than the lower left (the Top
    view) for "split", the same for "split_top"."""
    column = sum(1 for row in view if min(row[w // 2 - 1]) > 200)
    rows = [sum(1 for px in view[j] if min(px) > 200) for j in range(vh // 2 - 4, vh // 2 + 5)]
    print("divider: %d of %d rows white in column %d, %d of %d columns in the best middle row"
          % (column, vh, w // 2 - 1, max(rows), w))
    if column < vh * 9 // 10 or max(rows) < w * 9 // 10:
        sys.exit("studio_shot_check: no divider cross through the view's middle")
    hw, hh = w // 2, vh // 2
    quarters = {}
    for name, (qx, qy) in (("upper left", (0, 0)), ("upper right", (hw, 0)), ("lower left", (0, hh)),
                           ("lower right", (hw, hh))):
        mask = set((i - qx, j - qy) for j in range(qy + 3, qy + hh - 3) for i in range(qx + 3, qx + hw - 3)
                   if is_model(view[j][i]))
        print("%s quarter: %d model pixels" % (name, len(mask)))
        if len(mask) < hw * hh // 100:
            sys.exit("studio_shot_check: no model in the %s quarter" % name)
        quarters[name] = mask
    a, b = quarters["lower left"], quarters["lower right"]
    overlap = len(a & b) / len(a | b)
    print("lower quarters overlap: %.2f" % overlap)
    if rule == "split" and overlap > 0.6:
        sys.exit("studio_shot_check: the active pane already shows the Top view (overlap %.2f)" % overlap)
    if rule == "split_top" and overlap < 0.9:
        sys.exit("studio_shot_check: the active pane does not show the Top view (overlap %.2f)" % overlap)
    if rule == "split_lower_right":
        def yellow(px):
            return px[0] > 200 and px[1] > 200 and px[2] < 80
        for name, (cx, cy) in (("lower left", (hw, vh - 14)), ("upper right", (w - 14, hh))):
            marks = sum(1 for j in range(cy, cy + 14) for i in range(cx, cx + 14) if yellow(view[j][i]))
            print("active pane mark at the lower right quarter's %s corner: %d yellow pixels" % (name, marks))
            if marks < 5:
                sys.exit("studio_shot_check: the lower right quarter is not the active pane")


def previous_view(x, y, w, vh):
    _, _, before = read_xwd(os.environ["PREV_XWD"])
    return [row[x:x + w] for row in before[y + TOP:y + TOP + vh]]


def model_box(view):
    pts = [(i, j) for j, row in enumerate(view) for i, px in enumerate(row) if is_model(px)]
    if not pts:
        return 0, 0
    return (max(p[0] for p in pts) - min(p[0] for p in pts) + 1, max(p[1] for p in pts) - min(p[1] for p in pts) + 1)


def fx_rule(rule, view, x, y, w, vh):
    """The effects against the screen before them (PREV_XWD)."""
    old = previous_view(x, y, w, vh)
    if rule == "apart":
        (w0, h0), (w1, h1) = model_box(old), model_box(view)
        print("model box %dx%d before, %dx%d after" % (w0, h0, w1, h1))
        if w1 * h1 < 1.1 * w0 * h0:
            sys.exit("studio_shot_check: the pieces did not fly apart (%dx%d -> %dx%d)" % (w0, h0, w1, h1))
        return
    if rule == "mark":
        marked = 0
        for j in range(vh):
            for i in range(w):
                green = view[j][i][1] - old[j][i][1]
                marked += green > 40 and green > view[j][i][0] - old[j][i][0]
            if marked >= 100:
                break
        print("%d pixels gained green" % marked)
        if marked < 100:
            sys.exit("studio_shot_check: no shield mark (%d pixels gained green)" % marked)
        return
    changed = [(i, j) for j in range(vh) for i in range(w)
               if max(abs(a - b) for a, b in zip(view[j][i], old[j][i])) > 40]
    print("%d pixels changed" % len(changed))
    if rule == "beams":
        left = sum(1 for i, _ in changed if i < w // 2 - 10)
        right = sum(1 for i, _ in changed if i > w // 2 + 10)
        print("changed left of the middle: %d, right: %d" % (left, right))
        if left < 150 or right < 150:
            sys.exit("studio_shot_check: no beams at both guns (%d left, %d right)" % (left, right))
        return
    quarters = [sum(1 for i, j in changed if (i < w // 2) == a and (j < vh // 2) == b)
                for a in (True, False) for b in (True, False)]
    print("changed by quarter: %s" % quarters)
    if min(quarters) < 40:
        sys.exit("studio_shot_check: no ring round the model (%s)" % quarters)


def main():
    rule, src, out = sys.argv[1], sys.argv[2], sys.argv[3]
    x, y, w, h = (int(v) for v in sys.argv[4:8])
    width, height, rows = read_xwd(src)
    if rule == "window":
        window = [row[x:x + w] for row in rows[y:y + h]]
        write_png(out, w, len(window), window)
        if len({px for row in window for px in row}) < 2:
            sys.exit("studio_shot_check: the window is one colour")
        return
    if rule in ("toolbar", "blank_preview", "preview"):
        window = [row[x:x + w] for row in rows[y:y + h]]
        write_png(out, w, len(window), window)
        window_rule(rule, window)
        return
    view = [row[x:x + w] for row in rows[y + TOP:y + h - BOTTOM]]
    write_png(out, w, len(view), view)
    vh = len(view)
    print("view %dx%d; written to %s" % (w, vh, out))
    if rule == "model":
        pts = [(i, j) for j in range(vh) for i in range(w) if is_model(view[j][i])]
        if len(pts) < w * vh // 100:
            sys.exit("studio_shot_check: only %d model pixels in the view" % len(pts))
        left = min(p[0] for p in pts)
        right = max(p[0] for p in pts)
        top = min(p[1] for p in pts)
        bottom = max(p[1] for p in pts)
        cx, cy = (left + right) / 2, (top + bottom) / 2
        if abs(cx - w / 2) > w / 8 or abs(cy - vh / 2) > vh / 8:
            sys.exit("studio_shot_check: the model's centre %s is not the view's" % ((cx, cy),))
        if left <= 0 or right >= w - 1:
            sys.exit("studio_shot_check: the model touches the view's side")
    elif rule == "group":
        band = view[vh // 3: 2 * vh // 3]
        def orange(px):
            return px[0] > 100 and px[0] > px[2] + 60
        for k, name in enumerate(("left", "middle", "right")):
            part = [px for row in band for px in row[k * w // 3:(k + 1) * w // 3]]
            models = sum(1 for px in part if is_model(px))
            pods = sum(1 for px in part if orange(px))
            if models < 50:
                sys.exit("studio_shot_check: the %s third holds no model (%d pixels)" % (name, models))
            if k != 1 and pods < 200:
                sys.exit("studio_shot_check: no cargo pod in the %s third (%d orange pixels)" % (name, pods))
    elif rule == "overlays":
        text = sum(1 for row in view[8:26] for px in row[8:90] if min(px) > 200)
        if text < 20:
            sys.exit("studio_shot_check: no frame-rate text at the view's top left (%d pixels)" % text)
        grid = sum(1 for row in view[vh // 2 - 30:vh // 2 + 30] for px in row[2:40] if min(px) > 200)
        if grid < 5:
            sys.exit("studio_shot_check: no ground-plane line at the view's left edge (%d pixels)" % grid)
    elif rule == "no_flame":
        flame = sum(1 for row in view for px in row if is_flame(px))
        if flame >= 30:
            sys.exit("studio_shot_check: %d flame pixels seen from the front" % flame)
    elif rule == "flame":
        flame = [(i, j) for j in range(vh) for i in range(w) if is_flame(view[j][i])]
        print("flame pixels: %d" % len(flame))
        if len(flame) < 30:
            sys.exit("studio_shot_check: no engine flame in the view (%d flame pixels)" % len(flame))
        cx = sum(p[0] for p in flame) / len(flame)
        cy = sum(p[1] for p in flame) / len(flame)
        if abs(cx - w / 2) > w / 6 or abs(cy - vh / 2) > vh / 4:
            sys.exit("studio_shot_check: the flame %s is not at the tail seen from behind" % ((cx, cy),))
    elif rule in ("tag_line", "no_tag_line"):
        row = 300 - TOP
        columns = list(range(205, 240)) + list(range(560, 595))
        lit = sum(1 for i in columns if any(min(view[j][i]) > 230 for j in range(row - 3, row + 4)))
        print("tag line: %d of %d columns white" % (lit, len(columns)))
        # The wing-tip gun pods stand in front of the line and hide a few of its columns.
        if rule == "tag_line" and lit < len(columns) * 3 // 4:
            sys.exit("studio_shot_check: no white tag line along row 300 (%d columns)" % lit)
        if rule == "no_tag_line" and lit > len(columns) // 2:
            sys.exit("studio_shot_check: row 300 is white before any tag is drawn (%d columns)" % lit)
    elif rule in ("split", "split_top", "split_lower_right"):
        split_rule(rule, view, w, vh)
    elif rule == "background":
        def backdrop(px):
            return px[0] > 130 and px[0] > px[1] + 50 and px[0] > px[2] + 50
        for name, (cx, cy) in (("top left", (4, 4)), ("top right", (w - 34, 4)), ("bottom left", (4, vh - 34)),
                               ("bottom right", (w - 34, vh - 34))):
            patch = [view[j][i] for j in range(cy, cy + 30) for i in range(cx, cx + 30)]
            share = sum(1 for px in patch if backdrop(px)) / len(patch)
            print("%s corner: %.2f background" % (name, share))
            if share < 0.8:
                sys.exit("studio_shot_check: the background does not show in the %s corner (%.2f)" % (name, share))
        middle = [view[j][i] for j in range(vh // 2 - 20, vh // 2 + 20) for i in range(w // 2 - 20, w // 2 + 20)]
        covered = sum(1 for px in middle if not backdrop(px)) / len(middle)
        print("middle: %.2f not background" % covered)
        if covered < 0.3:
            sys.exit("studio_shot_check: no model in front of the background (%.2f)" % covered)
    elif rule in ("beams", "ring", "apart", "mark"):
        fx_rule(rule, view, x, y, w, vh)
    elif rule in ("still", "moved"):
        _, _, before = read_xwd(os.environ["PREV_XWD"])
        old = [row[x:x + w] for row in before[y + TOP:y + h - BOTTOM]]
        changed = sum(1 for j in range(vh) for i in range(w)
                      if max(abs(a - b) for a, b in zip(view[j][i], old[j][i])) > 40)
        print("%d pixels changed since the previous shot" % changed)
        if rule == "still" and changed > 50:
            sys.exit("studio_shot_check: the view changed by %d pixels while nothing moves" % changed)
        if rule == "moved" and changed < 500:
            sys.exit("studio_shot_check: the view changed by only %d pixels" % changed)
    else:
        sys.exit("studio_shot_check: unknown rule " + rule)


if __name__ == "__main__":
    main()
