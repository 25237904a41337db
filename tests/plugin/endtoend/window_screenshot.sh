#!/usr/bin/env bash
# Takes the README's picture of the product window: the end-to-end test that opens the window
# over the built-in canvas's proportions runs on a private X server (xvfb-run, Qt's xcb
# platform) with a scratch settings store and saves the window after its first preview; the
# picture is copied to docs/ondrix-window.png. Needs pluginEndToEndTest built in BUILD (default
# build/release). Then builds and runs the tool that draws the contact sheets of the style's
# images (style_art_icons.png and style_art_pictures.png in BUILD/tests/qt/UIKit/Style).
#
#   tests/plugin/endtoend/window_screenshot.sh [BUILD]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
FOLDER="$BUILD/tests/plugin/endtoend"
[ -x "$FOLDER/pluginEndToEndTest" ] || { echo "build pluginEndToEndTest in $BUILD first" >&2; exit 1; }

. "$ROOT/tests/support/scratch_home.sh"
export QT_QPA_PLATFORM=xcb
rm -f "$FOLDER/product-window.png"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$FOLDER/pluginEndToEndTest" \
    --gtest_filter=ProductWindowTest.TheWindowAfterItsFirstPreview || status=$?
# The test saves the picture before it ends, whatever its checks found.
[ -f "$FOLDER/product-window.png" ] || { echo "window_screenshot: no picture" >&2; exit 1; }
cp "$FOLDER/product-window.png" "$ROOT/docs/ondrix-window.png"
echo "window_screenshot: wrote docs/ondrix-window.png"
SHEETS="$BUILD/tests/qt/UIKit/Style"
if ! { cmake --build "$BUILD" --target StyleArtSheets >/dev/null &&
    QT_QPA_PLATFORM=offscreen "$SHEETS/StyleArtSheets" "$ROOT/resources/style/images.txt" "$SHEETS"; }; then
    echo "window_screenshot: the style's contact sheets were not drawn, see above" >&2
    exit 1
fi
[ $status -eq 0 ] || echo "window_screenshot: the test failed (exit $status), see above" >&2
exit $status
