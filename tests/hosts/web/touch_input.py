"""Touch input for the browser tests: taps, held and moving touches, so the
page sees the pointer and touch events of a finger. Each finger stays down
between calls until it is lifted. In Chromium they go through its own touch
input (its driver's touch actions lose a finger held over two calls); in
Firefox they are WebDriver actions of a "touch" pointer. Where the engine's
driver has no touch (webpage.can_touch), the same actions are a mouse's: the
page's pointer handlers get them as they would a finger's, with pointerType
"mouse"."""
import time

from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput

import webpage


def centre_of(driver, element):
    r = driver.execute_script(
        "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
        element)
    return {"x": r[0], "y": r[1]}


def _point(driver, at):
    return at if isinstance(at, dict) else centre_of(driver, at)


def _finger(driver, finger):
    kind = interaction.POINTER_TOUCH if webpage.can_touch() else interaction.POINTER_MOUSE
    actions = ActionBuilder(driver, mouse=PointerInput(kind, f"finger{finger}"))
    return actions, actions.pointer_action


def _cdp_touch(driver, kind, finger, point=None):
    """Chromium's touch input: every finger down is in each event's list."""
    down = driver.__dict__.setdefault("fingers_down", {})
    if point is not None:
        down[finger] = dict(point, id=finger)
    elif kind == "touchEnd":
        down.pop(finger, None)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": list(down.values())})


def _touch_at(driver, kind, at, finger, press):
    p = _point(driver, at)
    if webpage.ENGINE == "chromium":
        _cdp_touch(driver, kind, finger, p)
        return
    actions, pointer = _finger(driver, finger)
    pointer.move_to_location(round(p["x"]), round(p["y"]))
    if press:
        pointer.pointer_down()
    actions.perform()


def touch_down(driver, at, finger=0):
    """A finger put down on an element's centre or at a point {"x", "y"} of the viewport."""
    _touch_at(driver, "touchStart", at, finger, press=True)


def touch_move(driver, at, finger=0):
    _touch_at(driver, "touchMove", at, finger, press=False)


def touch_up(driver, finger=0):
    if webpage.ENGINE == "chromium":
        _cdp_touch(driver, "touchEnd", finger)
        return
    actions, pointer = _finger(driver, finger)
    pointer.pointer_up()
    actions.perform()


def tap(driver, at):
    """A finger put down and lifted at once. Outside Chromium the two go in one
    set of actions: as two, a slow driver could hold the finger past the pad's
    repeat delay (half a second) and the button would send its key again."""
    if webpage.ENGINE == "chromium":
        touch_down(driver, at)
        touch_up(driver)
        return
    p = _point(driver, at)
    actions, pointer = _finger(driver, 0)
    pointer.move_to_location(round(p["x"]), round(p["y"]))
    pointer.pointer_down()
    pointer.pointer_up()
    actions.perform()


def hold(driver, at, seconds):
    touch_down(driver, at)
    time.sleep(seconds)
    touch_up(driver)
