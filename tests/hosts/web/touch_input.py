"""Touch input for the browser tests: taps and held touches sent through
Chromium's own touch emulation, so the page sees the pointer and touch events
of a finger."""
import time


def enable_touch(driver):
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def centre_of(driver, element):
    r = driver.execute_script(
        "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
        element)
    return {"x": r[0], "y": r[1]}


def touch_down(driver, element):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [centre_of(driver, element)]})


def touch_up(driver):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def tap(driver, element):
    touch_down(driver, element)
    touch_up(driver)


def hold(driver, element, seconds):
    touch_down(driver, element)
    time.sleep(seconds)
    touch_up(driver)
