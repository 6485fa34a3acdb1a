#include "table_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"

namespace glsurface::examples {

namespace {

constexpr std::size_t kPoolRows = 200;

// The columns, in the order of kColumns.
enum Column : int {
    kOrder, kCustomer, kCity, kOrdered, kStatus, kQuantity, kUnitPrice, kAmount, kBalance, kProduct, kSalesRep, kDue
};

// Base widths in pixels at font size 13: each fits its column's longest
// value and its bold title with a few pixels to spare (customers and
// products aside: the longest of them are shortened).
const TableColumn kColumns[kTableColumnCount] = {
    {"Order", CellAlign::Right, 68},      {"Customer", CellAlign::Left, 176},  {"City", CellAlign::Left, 96},
    {"Ordered", CellAlign::Left, 92},     {"Status", CellAlign::Centre, 80},   {"Quantity", CellAlign::Right, 80},
    {"Unit price", CellAlign::Right, 92}, {"Amount", CellAlign::Right, 100},   {"Balance", CellAlign::Right, 100},
    {"Product", CellAlign::Left, 168},    {"Sales rep", CellAlign::Left, 112}, {"Due", CellAlign::Left, 92},
};

// Some are far too long for their column even at 1920 pixels: shortened
// with the ellipsis.
const char* const kCustomers[] = {
    "Aldercrest Foods",
    "Brightwater Logistics",
    "Cobalt Freight International Holdings Group",
    "Delta Marine Supply",
    "Evergreen Wholesale Partners and Distribution Services",
    "Fjordline Outfitters",
    "Granite & Slate Works",
    "Harbourview Office Furniture Manufacturing Company",
    "Iris Optics",
    "Juniper Textiles",
    "Kestrel Air Charter",
    "Lumen Energy Cooperative",
    "Meridian Health Clinics",
    "Northgate Building Materials and Hardware Wholesale",
    "Orchard Lane Bakery",
    "Pinecrest Dental",
    "Quayside Seafood Traders",
    "Redwood Timber",
    "Silverline Electrical Contractors of the North West",
    "Tidewater Boatyard",
};

// Cities in their own scripts too (Han, Hangul, Thai, Devanagari, Ethiopic,
// Kana): the fonts that draw them are found per character.
const char* const kCities[] = {
    "Lisbon", "Toronto", "Nairobi", "\xE6\x9D\xB1\xE4\xBA\xAC", "Oslo", "\xEC\x84\x9C\xEC\x9A\xB8",
    "S\xC3\xA3o Paulo", "Z\xC3\xBCrich", "\xE5\xA4\xA7\xE9\x98\xAA", "Dublin",
    "\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x87\xE0\xB9\x80\xE0\xB8\x97\xE0\xB8\x9E", "Krak\xC3\xB3w",
    "\xE0\xA4\xAE\xE0\xA5\x81\xE0\xA4\x82\xE0\xA4\xAC\xE0\xA4\x88", "Marseille",
    "\xE1\x8A\xA0\xE1\x8B\xB2\xE1\x88\xB5 \xE1\x8A\xA0\xE1\x89\xA0\xE1\x89\xA3",
    "\xE3\x81\x95\xE3\x81\x84\xE3\x81\x9F\xE3\x81\xBE",
};

const char* const kProducts[] = {
    "Hex bolts M6, box of 200", "Cordless drill 18 V", "Safety gloves, size L",        "LED panel 60 x 60",
    "Copy paper A4",            "Pallet wrap 500 mm",  "Cable ties 300 mm",            "Office chair",
    "Label printer",            "Hand truck",          "Extension lead 5 m",           "Toner cartridge",
    "Stainless sink unit",      "Ladder, 7 steps",     "Heavy-duty shelving, 5 tiers", "Desk lamp",
};

const char* const kSalesReps[] = {
    "Ana Ferreira",  "Ben Okafor",  "Chen Wei",  "Dana Kowalski", "Erik Lund",
    "Fatima Haddad", "Gustav Berg", "Hana Sato", "Isaac Mensah",  "Julia Romero",
};

// Weighted by repetition: mostly paid and open orders.
const char* const kStatuses[] = {"Paid", "Paid", "Paid", "Open", "Open", "Shipped", "Overdue", "Draft", "Cancelled",
                                 "Credit"};

const int kPaymentTerms[] = {14, 30, 30, 45, 60};  // days from order to due date

// A small linear congruential generator: the same pool on every platform.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[next() % N];
    }
};

// Cents as "-1,234.56"; whole numbers (no fraction) as "1,234".
std::string formatNumber(long long value, bool cents) {
    const bool negative = value < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const unsigned long long whole = cents ? magnitude / 100 : magnitude;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", whole);
    std::string out = negative ? "-" : "";
    const std::size_t n = std::char_traits<char>::length(digits);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    if (cents) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%02u", static_cast<unsigned>(magnitude % 100));
        out += fraction;
    }
    return out;
}

// Days since 1970-01-01 as "YYYY-MM-DD" (proleptic Gregorian calendar).
std::string formatDate(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", year, month, day);
    return buffer;
}

// One data row's texts, a coherent order: the amount is the quantity times
// the unit price, the balance follows the status, the due date the terms.
void makeRow(std::size_t index, Lcg& random, std::string (&out)[kTableColumnCount]) {
    constexpr long long kFirstDay = 19723;  // 2024-01-01
    const long long ordered = kFirstDay + random.next() % 730;
    const long long quantity = 1 + random.next() % 240;
    const long long unitCents = 50 + random.next() % 199950;  // 0.50 to 1,999.99
    const long long amount = quantity * unitCents;
    const std::string status = random.pick(kStatuses);
    long long balance = amount;
    if (status == "Paid" || status == "Cancelled") {
        balance = 0;
    } else if (status == "Shipped" || status == "Overdue") {
        balance = amount - amount * (random.next() % 4) / 4;  // part paid
    } else if (status == "Credit") {
        balance = -static_cast<long long>(1 + random.next() % static_cast<std::uint32_t>(amount / 5 + 1));
    }
    out[kOrder] = std::to_string(104200 + 3 * index + random.next() % 3);
    out[kCustomer] = random.pick(kCustomers);
    out[kCity] = random.pick(kCities);
    out[kOrdered] = formatDate(ordered);
    out[kStatus] = status;
    out[kQuantity] = formatNumber(quantity, false);
    out[kUnitPrice] = formatNumber(unitCents, true);
    out[kAmount] = formatNumber(amount, true);
    out[kBalance] = formatNumber(balance, true);
    out[kProduct] = random.pick(kProducts);
    out[kSalesRep] = random.pick(kSalesReps);
    out[kDue] = formatDate(ordered + random.pick(kPaymentTerms));
}

// The width a text box measures for `text` at the frame's font size, from
// the library; 0 when it cannot measure (the text is then placed as a plain
// left-aligned box).
float measure(const std::u16string& text, std::int32_t flags) {
    const std::vector<std::uint16_t> units(text.begin(), text.end());
    const float width = gpu_measure_text(units.data(), static_cast<std::int32_t>(units.size()), kTableFontSize, flags);
    return std::isfinite(width) && width > 0.0f ? width : 0.0f;
}

// Texts with their widths: measured once, when the pool is made (regular
// cells and bold headers, both at kTableFontSize), never per frame.
struct MeasuredText {
    std::u16string text;
    float width = 0.0f;
};

struct TextPool {
    std::vector<MeasuredText> cells;  // kPoolRows rows of kTableColumnCount
    MeasuredText headers[kTableColumnCount];
    std::size_t longest = 0;  // code units of the longest text
    TextPool() {
        Lcg random{12345};
        std::string row[kTableColumnCount];
        cells.reserve(kPoolRows * kTableColumnCount);
        for (std::size_t i = 0; i < kPoolRows; ++i) {
            makeRow(i, random, row);
            for (const std::string& s : row) add(cells.emplace_back(), s, 0);
        }
        for (int c = 0; c < kTableColumnCount; ++c) add(headers[c], kColumns[c].title, kTextBold);
    }
    void add(MeasuredText& to, const std::string& utf8, std::int32_t flags) {
        to.text = StreamWriter::utf8ToUtf16(utf8);
        to.width = measure(to.text, flags);
        longest = std::max(longest, to.text.size());
    }
};

const TextPool& pool() {
    static const TextPool instance;
    return instance;
}

const MeasuredText& cell(long long row, int column) {
    const long long n = static_cast<long long>(kPoolRows);
    const long long index = (row % n + n) % n;
    return pool().cells[static_cast<std::size_t>(index) * kTableColumnCount + static_cast<std::size_t>(column)];
}

// Upper bound of the bytes one frame appends, so that a warm writer never grows.
std::size_t frameBytesBound(const TableShape& shape) {
    const std::size_t cells = static_cast<std::size_t>(shape.columns) * static_cast<std::size_t>(shape.rows);
    const std::size_t lines = static_cast<std::size_t>(shape.columns) + 4;
    return cells * (GLSURFACE_RECTANGLE_SIZE + GLSURFACE_TEXT_BOX_HEAD_SIZE + GLSURFACE_UNIT_SIZE * pool().longest) +
           lines * GLSURFACE_LINE_SIZE;
}

// One cell's text in the box x, y, width by kTableRowHeight.
//
// A right-aligned text is a text box placed so that the text it measures
// ends at the cell's right inset: the layout starts the text at the box's
// left inset, so the box starts that inset plus the measured width left of
// where the text must end. Text boxes are batched, where each clipped text
// costs a flush of its own, and a number wider than its cell falls back to
// the plain box, which shortens it with the ellipsis instead of cutting
// digits off. The box reaches a quarter pixel past the cell so that float
// rounding never leaves the layout a hair less room than the text needs (its
// right edge moves nothing: the text starts at the left inset).
void appendCellText(StreamWriter& w, float x, float y, float width, CellAlign align, const MeasuredText& t,
                    std::uint8_t flags) {
    constexpr float kLeft = kTableFontSize * kTextLeftInset;  // the insets of glsurface/stream_format.h
    constexpr float kRight = kTableFontSize * kTextRightInset;
    if (align == CellAlign::Centre) {
        w.textBox(x, y, width, kTableRowHeight, kTableTextColour, kTableFontSize, flags | kTextCentred, t.text);
        return;
    }
    if (align == CellAlign::Right && t.width > 0.0f && t.width + kLeft + kRight <= width) {
        const float right = x + width;
        const float boxX = right - kRight - t.width - kLeft;
        w.textBox(boxX, y, right - boxX + 0.25f, kTableRowHeight, kTableTextColour, kTableFontSize, flags, t.text);
        return;
    }
    w.textBox(x, y, width, kTableRowHeight, kTableTextColour, kTableFontSize, flags, t.text);
}

// Lines run through pixel centres so that a width of 1 covers exactly one
// pixel; the last ones lie inside the table. A rule above and below the
// header and below the last row (the row fills alternate), one between
// every two columns and one on each side.
void appendGrid(StreamWriter& w, const TableShape& shape) {
    const float right = static_cast<float>(shape.right());
    const float bottom = static_cast<float>(shape.rows) * kTableRowHeight;
    const float rules[3] = {0.0f, kTableRowHeight, bottom};
    for (int k = 0; k < (shape.rows > 1 ? 3 : 2); ++k) {
        const float y = std::min(rules[k], bottom - 1.0f) + 0.5f;
        w.line(0.0f, y, right, y, kTableGridColour, 1.0f);
    }
    for (int c = 0; c <= shape.columns; ++c) {
        const float x = std::min(static_cast<float>(shape.edges[c]), right - 1.0f) + 0.5f;
        w.line(x, 0.0f, x, bottom, kTableGridColour, 1.0f);
    }
}

}  // namespace

const TableColumn& tableColumn(int column) { return kColumns[std::clamp(column, 0, kTableColumnCount - 1)]; }

TableShape tableShape(std::int32_t width, std::int32_t height) {
    width = std::max<std::int32_t>(1, width);
    height = std::max<std::int32_t>(1, height);
    TableShape shape{};
    shape.rows = static_cast<int>(std::max<std::int32_t>(1, height / static_cast<std::int32_t>(kTableRowHeight)));
    long long baseSum = kColumns[0].baseWidth;
    shape.columns = 1;
    while (shape.columns < kTableColumnCount && baseSum + kColumns[shape.columns].baseWidth <= width)
        baseSum += kColumns[shape.columns++].baseWidth;
    shape.edges[0] = 0;
    for (int c = 0; c + 1 < shape.columns; ++c)
        shape.edges[c + 1] =
            shape.edges[c] + static_cast<std::int32_t>(kColumns[c].baseWidth * static_cast<long long>(width) / baseSum);
    for (int c = shape.columns; c <= kTableColumnCount; ++c) shape.edges[c] = width;
    return shape;
}

std::int32_t tableFullWidth() {
    std::int32_t sum = 0;
    for (const TableColumn& column : kColumns) sum += column.baseWidth;
    return sum;
}

std::size_t cellTextPoolSize() { return kPoolRows; }

std::u16string_view cellText(long long row, int column) {
    return cell(row, std::clamp(column, 0, kTableColumnCount - 1)).text;
}

std::u16string_view headerText(int column) { return pool().headers[std::clamp(column, 0, kTableColumnCount - 1)].text; }

void buildTableFrame(StreamWriter& w, std::int32_t width, std::int32_t height, int scrollRow) {
    buildOrderedTableFrame(w, width, height, scrollRow, nullptr, std::numeric_limits<long long>::max());
}

void buildOrderedTableFrame(StreamWriter& w, std::int32_t width, std::int32_t height, long long scrollRow,
                            const std::int32_t* order, long long rowCount) {
    const TableShape shape = tableShape(width, height);
    const TextPool& texts = pool();
    w.reserve(static_cast<std::size_t>(w.size()) + frameBytesBound(shape));
    for (int c = 0; c < shape.columns; ++c) {
        const float x = static_cast<float>(shape.edges[c]);
        const float columnWidth = static_cast<float>(shape.edges[c + 1] - shape.edges[c]);
        w.rectangle(x, 0.0f, columnWidth, kTableRowHeight, kTableHeaderFill);
        appendCellText(w, x, 0.0f, columnWidth, kColumns[c].align, texts.headers[c], kTextBold);
    }
    for (int r = 1; r < shape.rows; ++r) {
        const long long position = scrollRow + (r - 1);
        if (position >= rowCount || (order && position < 0)) continue;
        const long long dataRow = order ? order[position] : position;
        const float y = static_cast<float>(r) * kTableRowHeight;
        const std::int32_t fill = kTableRowFills[position & 1];
        for (int c = 0; c < shape.columns; ++c) {
            const float x = static_cast<float>(shape.edges[c]);
            const float columnWidth = static_cast<float>(shape.edges[c + 1] - shape.edges[c]);
            w.rectangle(x, y, columnWidth, kTableRowHeight, fill);
            appendCellText(w, x, y, columnWidth, kColumns[c].align, cell(dataRow, c), 0);
        }
    }
    // The rectangles and texts above are batched; lines flush them first and
    // so lie on top.
    appendGrid(w, shape);
}

}  // namespace glsurface::examples
