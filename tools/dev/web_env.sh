# Sourced by the browser build's scripts: the environment Debian's emscripten
# 3.1.6 needs under the Node.js of the machine (18 on Debian 12, 20 from elsewhere).
export NODE_PATH=/usr/share/nodejs
# Node 18 and 20 define fetch, which makes that compiler's output and its
# configure checks take the wrong path under node.
case "$(node --version 2>/dev/null)" in
  v1[0-7].*|"") ;;
  *) export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}" ;;
esac
