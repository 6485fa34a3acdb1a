// glsurface-qt-table: a Qt 6 Widgets host of the library, a scrolling table
// of 100,000 rows drawn either by a native child surface of the view (X11)
// or by painting memory-surface frames (any Qt platform plugin).
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli_args.h"
#include "table_view.h"

namespace {

// Written to standard error before exit code 2, and handed to printHelpOrVersion so that a help
// request prints it and exits 0.
const char kUsage[] =
    "usage: glsurface-qt-table [--surface native|memory] [--size WxH] [--rows N] [--script FILE]\n"
    "A table of N rows (100000) in a Qt window, drawn by glsurface: --surface native\n"
    "puts a child surface into the view's X11 window (the default on X11);\n"
    "--surface memory paints memory-surface frames with QPainter (the default\n"
    "elsewhere; any Qt platform plugin, QT_QPA_PLATFORM=offscreen included).\n"
    "Wheel, arrow and page keys, Home, End and the scroll bar scroll; a click on\n"
    "a header sorts by that column, a second click the other way round.\n"
    "Prints a line per frame on standard output: first row, sort, size, changed rows.\n"
    "--script FILE feeds Qt input events from FILE, one command a line, then quits:\n"
    "  wheel N (notches, down for N > 0), key Home|End|PageUp|PageDown|Up|Down,\n"
    "  click X Y (in the view), resize WxH, grab PNG (the view's pixels), quit\n"
    "exit codes:\n"
    "  0 done   1 no display or no surface (--surface native needs X11)   2 bad arguments\n"
    "  3 the script cannot be read or a command in it is malformed\n";

// The defaults are a 1000 by 600 view of 100000 rows. wayGiven records whether --surface appeared,
// so that main can choose the default way from the Qt platform once QApplication exists.
struct Options {
    SurfaceWay way = SurfaceWay::Native;
    bool wayGiven = false;
    std::int32_t width = 1000, height = 600;
    long long rows = 100000;
    std::string script;
};

// Every option takes a value, so each accepted pair moves i on by two. A repeated option
// overwrites the earlier one. An unknown option, a missing value or a value the cli helpers reject
// ends parsing with false. The "(it needs a value)" hint appears only when a final argument
// starting with "--" has nothing after it. The empty branches are deliberate: parseSize and
// parseInt write straight into o.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        if (a == "--surface" && hasValue && (value == "native" || value == "memory")) {
            o.way = value == "native" ? SurfaceWay::Native : SurfaceWay::Memory;
            o.wayGiven = true;
        } else if (a == "--size" && hasValue &&
                   glsurface::cli::parseSize(value, o.width, o.height) == glsurface::cli::SizeResult::Ok) {
        } else if (a == "--rows" && hasValue && glsurface::cli::parseInt(value, 1, 10000000, o.rows)) {
        } else if (a == "--script" && hasValue) {
            o.script = value;
        } else {
            std::fprintf(stderr, "glsurface-qt-table: bad argument '%s'%s\n", a.c_str(),
                         hasValue || a.rfind("--", 0) != 0 ? "" : " (it needs a value)");
            return false;
        }
        // Skips the value that the branch above consumed.
        ++i;
    }
    return true;
}

// Runs the script's commands one per turn of the event loop, as Qt events
// sent to the view (wheel and clicks to its viewport, keys to it).
class Script {
public:
    // Keeps a reference to the view, so the view must outlive every scheduled next().
    Script(TableView& view, std::vector<std::string> lines) : view_(view), lines_(std::move(lines)) {}

    // Runs one line per call, then schedules the next call 50 ms later. That lets the event loop
    // process each command's repaints and resizes before the following command arrives. Running
    // past the last line exits 0, and a bad line exits 3.
    void next() {
        if (next_ >= lines_.size()) {
            QApplication::exit(0);
            return;
        }
        const std::string line = lines_[next_++];
        if (!run(line)) {
            std::fprintf(stderr, "glsurface-qt-table: bad script line '%s'\n", line.c_str());
            QApplication::exit(3);
            return;
        }
        // Captures this, which stays valid because the Script lives in main's frame until
        // app.exec() returns.
        QTimer::singleShot(50, [this] { next(); });
    }

private:
    bool run(const std::string& line) {
        char word[32] = {}, text[4096] = {};
        int a = 0, b = 0;
        // Blank lines and # comments succeed without doing anything, though each still uses up one
        // 50 ms turn.
        if (line.empty() || line[0] == '#') return true;
        if (std::sscanf(line.c_str(), "wheel %d", &a) == 1) {
            const QPointF at(view_.viewport()->width() / 2.0, view_.viewport()->height() / 2.0);
            // The vertical angle delta is -120 per notch, so "wheel 3" sends -360, which is a
            // scroll down. The event is aimed at the viewport's centre.
            QWheelEvent event(at, view_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * a), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view_.viewport(), &event);
            return true;
        }
        // %31s keeps the word inside its 32-byte buffer. A name missing from the table below makes
        // the line bad.
        if (std::sscanf(line.c_str(), "key %31s", word) == 1) {
            const struct {
                const char* name;
                int key;
            } keys[] = {{"Home", Qt::Key_Home}, {"End", Qt::Key_End},   {"PageUp", Qt::Key_PageUp},
                        {"PageDown", Qt::Key_PageDown}, {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}};
            for (const auto& k : keys) {
                if (std::strcmp(k.name, word) != 0) continue;
                QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier), release(QEvent::KeyRelease, k.key, Qt::NoModifier);
                QApplication::sendEvent(&view_, &press);
                QApplication::sendEvent(&view_, &release);
                return true;
            }
            return false;
        }
        // Coordinates are in viewport pixels. A press then a release reach the viewport, where a
        // press in the header row sorts.
        if (std::sscanf(line.c_str(), "click %d %d", &a, &b) == 2) {
            const QPointF at(a, b);
            const QPointF global = view_.viewport()->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view_.viewport(), &press);
            QApplication::sendEvent(view_.viewport(), &release);
            return true;
        }
        // Resizes the top-level window. A non-positive size fails this test and falls through to
        // the final false.
        if (std::sscanf(line.c_str(), "resize %dx%d", &a, &b) == 2 && a > 0 && b > 0) {
            view_.window()->resize(a, b);
            return true;
        }
        if (std::sscanf(line.c_str(), "grab %4095s", text) == 1) {
            // A grab that cannot be saved counts as a bad line, which leads to exit 3.
            if (!view_.viewport()->grab().save(QString::fromLocal8Bit(text), "PNG")) return false;
            std::printf("grabbed %s\n", text);
            std::fflush(stdout);
            return true;
        }
        if (line == "quit") {
            // Moving next_ to the end makes the following next() exit with 0.
            next_ = lines_.size();
            return true;
        }
        return false;
    }

    TableView& view_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

}  // namespace

// The exit codes follow the order of the checks: help or version 0, arguments 2, script file 3,
// display 1, then platform and surface 1.
int main(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-qt-table", GLSURFACE_VERSION, kUsage)) return 0;
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<std::string> lines;
    if (!o.script.empty()) {
        QFile file(QString::fromLocal8Bit(o.script.c_str()));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "glsurface-qt-table: cannot read the script %s\n", o.script.c_str());
            return 3;
        }
        while (!file.atEnd()) lines.push_back(file.readLine().trimmed().toStdString());
    }

    // Qt aborts when its platform plugin finds no display: say so and exit 1 instead.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "glsurface-qt-table: no display (DISPLAY and WAYLAND_DISPLAY are not set; "
                             "QT_QPA_PLATFORM=offscreen draws without one)\n");
        return 1;
    }
    QApplication app(argc, argv);
    // Without --surface, native is chosen only on the xcb (X11) platform and memory everywhere
    // else.
    if (!o.wayGiven) o.way = QApplication::platformName() == "xcb" ? SurfaceWay::Native : SurfaceWay::Memory;
    if (o.way == SurfaceWay::Native && QApplication::platformName() != "xcb") {
        std::fprintf(stderr, "glsurface-qt-table: --surface native needs X11 (Qt platform \"%s\")\n",
                     QApplication::platformName().toLocal8Bit().constData());
        return 1;
    }
    TableView view(o.way, o.rows);
    view.setWindowTitle("glsurface Qt table");
    view.resize(o.width, o.height);
    view.show();
    // The surface is made in showEvent during show(), so its failure is known only after this
    // call.
    if (view.surfaceFailed()) return 1;
    Script script(view, std::move(lines));
    // The first command waits 100 ms for the window to appear. Without a script, the Script is
    // built but never started.
    if (!o.script.empty()) QTimer::singleShot(100, [&script] { script.next(); });
    return app.exec();
}
