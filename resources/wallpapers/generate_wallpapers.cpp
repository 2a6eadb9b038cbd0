// Paints the five built-in wallpapers into the folder given as the only
// argument: liquid-indigo.png, aurora-silk.png, warm-haze.png,
// granite-sunset.png and soft-spectrum.png.
//
// Every picture is a small per-pixel "shader" evaluated in floating point:
// colours are mixed in linear light (glows) or in Oklab (ramps), and the
// result is dithered down to 8 bits so that slow gradients show no banding.
// Noise comes from a fixed hash, so the output is the same on every run.

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1600;
constexpr double kPi = 3.14159265358979323846;

// ---- small vector maths ----

struct Vec3
{
    double r = 0, g = 0, b = 0;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Vec3 operator*(Vec3 a, double s) { return {a.r * s, a.g * s, a.b * s}; }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double mix(double a, double b, double t) { return a + (b - a) * t; }
Vec3 mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c)
{
    c = std::max(c, 0.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Each 8-bit sRGB level in linear light. The shaders ask for their colours
// at every pixel; a look-up gives the very values toLinear() would, without
// its three powers per colour.
const std::array<double, 256> &linearLevels()
{
    static const std::array<double, 256> levels = [] {
        std::array<double, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = toLinear(i / 255.0);
        return table;
    }();
    return levels;
}

// A colour written as 0xRRGGBB, in linear light.
Vec3 hex(uint32_t value)
{
    const std::array<double, 256> &levels = linearLevels();
    return {levels[(value >> 16) & 0xFF], levels[(value >> 8) & 0xFF], levels[value & 0xFF]};
}

// Oklab, for ramps that stay vivid in the middle.
Vec3 linearToOklab(Vec3 c)
{
    const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Vec3 oklabToLinear(Vec3 c)
{
    const double l = std::pow(c.r + 0.3963377774 * c.g + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.r - 0.1055613458 * c.g - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.r - 0.0894841775 * c.g - 1.2914855480 * c.b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// A smooth ramp through evenly spaced stops, interpolated in Oklab with a
// smoothstep between neighbours so that no stop shows as a crease.
class Ramp
{
public:
    Ramp(std::initializer_list<uint32_t> stops)
    {
        for (uint32_t stop : stops)
            m_stops.push_back(linearToOklab(hex(stop)));
    }

    Vec3 at(double t) const
    {
        t = clamp01(t) * double(m_stops.size() - 1);
        const size_t i = std::min(size_t(t), m_stops.size() - 2);
        const double f = t - double(i);
        const double eased = f * f * (3 - 2 * f);
        return oklabToLinear(mix(m_stops[i], m_stops[i + 1], mix(f, eased, 0.6)));
    }

private:
    std::vector<Vec3> m_stops;
};

// ---- deterministic noise ----

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double unit(uint32_t h) { return double(h) / 4294967296.0; }

// Gradient noise in about -0.7...0.7, smooth to the second derivative.
double noise(double x, double y, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double dx = x - fx, dy = y - fy;
    auto corner = [&](int cx, int cy) {
        const double angle = unit(hash(uint32_t(ix + cx), uint32_t(iy + cy), seed)) * 2 * kPi;
        return std::cos(angle) * (dx - cx) + std::sin(angle) * (dy - cy);
    };
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double u = fade(dx), v = fade(dy);
    return mix(mix(corner(0, 0), corner(1, 0), u), mix(corner(0, 1), corner(1, 1), u), v);
}

// Fractal noise; every octave is turned a little to hide the lattice.
double fbm(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y, seed + uint32_t(i) * 101u);
        norm += amplitude;
        const double nx = 0.8 * x - 0.6 * y, ny = 0.6 * x + 0.8 * y;
        x = nx * 2.03 + 17.1;
        y = ny * 2.03 - 9.7;
        amplitude *= 0.5;
    }
    return sum / norm;
}

// A soft round glow: 1 at the centre, fading as a Gaussian.
double glow(double x, double y, double cx, double cy, double radius)
{
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return std::exp(-d2 / (radius * radius));
}

// Coordinates handed to every shader: x in 0...aspect, y in 0...1 (top to bottom).
using Shader = std::function<Vec3(double x, double y)>;

QImage paint(const Shader &shader, uint32_t seed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int row = int(t); row < kHeight; row += int(threads)) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
                const double y = (row + 0.5) / kHeight;
                for (int col = 0; col < kWidth; ++col) {
                    const double x = (col + 0.5) / kHeight;
                    const Vec3 c = shader(x, y);
                    // Triangular dither of one step, per channel.
                    auto channel = [&](double linear, uint32_t k) {
                        const double d = unit(hash(uint32_t(col), uint32_t(row), seed * 7 + k))
                                         + unit(hash(uint32_t(col), uint32_t(row), seed * 7 + k + 3)) - 1.0;
                        return std::clamp(int(std::floor(toSrgb(linear) * 255.0 + 0.5 + d)), 0, 255);
                    };
                    line[col] = qRgb(channel(c.r, 0), channel(c.g, 1), channel(c.b, 2));
                }
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    return image;
}

// ---- the five pictures ----

// Deep indigo folds of a slowly poured liquid, lit from the upper left.
Vec3 liquidIndigo(double x, double y)
{
    static const Ramp body{0x05061E, 0x0E0B45, 0x1C1585, 0x3A27C9, 0x6C4DFF, 0xA58BFF};
    const double s = 0.85;
    const double px = x * s, py = y * s;
    // Warp the plane twice for long, flowing folds.
    const double qx = fbm(px + 0.0, py + 0.0, 3, 11), qy = fbm(px + 5.2, py + 1.3, 3, 12);
    const double rx = fbm(px + 2.2 * qx + 1.7, py + 2.2 * qy + 9.2, 3, 13);
    const double ry = fbm(px + 2.2 * qx + 8.3, py + 2.2 * qy + 2.8, 3, 14);
    const double f = fbm(px + 2.1 * rx, py + 2.1 * ry, 4, 15);

    // Bands of the folds, softened.
    const double band = 0.5 + 0.5 * std::sin((f * 4.2 + rx * 1.2) * kPi);
    const double light = smoothstep(1.9, 0.0, x + y * 0.7); // upper left brighter
    double t = 0.16 + 0.42 * band + 0.30 * light - 0.18 * smoothstep(0.3, 1.0, y);
    t = clamp01(t + 0.25 * f);
    Vec3 c = body.at(t);

    // A satin sheen on the crests of the folds.
    const double crest = std::pow(std::max(0.0, band), 14.0) * (0.35 + 0.65 * light);
    c = c + hex(0xC9B8FF) * (0.22 * crest);
    // A cool blue glow low on the right, and the edges sink into darkness.
    c = c + hex(0x2F6BFF) * (0.16 * glow(x, y, 1.35, 0.95, 0.55));
    const double vx = (x / 1.6) - 0.5, vy = y - 0.5;
    c = c * (1.0 - 0.55 * smoothstep(0.35, 0.95, std::sqrt(vx * vx * 1.2 + vy * vy * 1.6)));
    return c;
}

// Ribbons of aurora-coloured silk drifting across a deep night blue.
Vec3 auroraSilk(double x, double y)
{
    static const Ramp sky{0x030614, 0x07102B, 0x0C1A3E, 0x091430};
    static const Ramp silk{0x67E8F9, 0x6FB8FF, 0x7976FF, 0xB98CFF, 0xF4A7FF};
    Vec3 c = sky.at(clamp01(y * 0.85 + 0.1 * x / 1.6));
    c = c + hex(0x1A2D6B) * (0.35 * glow(x, y, 0.9, 0.55, 0.6));

    struct Ribbon
    {
        double base, amplitude, frequency, phase, tilt, width, strength, hueOffset;
        uint32_t seed;
    };
    const Ribbon ribbons[] = {
        {0.62, 0.16, 2.1, 0.4, -0.18, 0.085, 0.95, 0.00, 21},
        {0.48, 0.12, 2.7, 2.3, -0.10, 0.060, 0.75, 0.25, 22},
        {0.72, 0.10, 1.6, 4.1, -0.26, 0.050, 0.60, 0.55, 23},
        {0.38, 0.09, 3.2, 1.2, -0.05, 0.035, 0.45, 0.75, 24},
    };
    for (const Ribbon &r : ribbons) {
        const double centre = r.base + r.tilt * (x - 0.8) + r.amplitude * std::sin(x * r.frequency + r.phase)
                              + 0.05 * fbm(x * 0.8, r.seed * 0.1, 3, r.seed);
        // The ribbon swells and narrows along its length, and twists.
        const double width = r.width * (0.65 + 0.35 * std::sin(x * 1.7 + r.phase * 1.3));
        const double twist = std::cos(x * 2.4 + r.phase);
        const double v = (y - centre) / width;
        const double body = std::exp(-v * v * 1.6);
        const double haloV = (y - centre) / (width * 4.0);
        const double halo = std::exp(-haloV * haloV);
        // Satin: bright sheen lines running along the ribbon, moving with its twist.
        const double sheen = std::pow(0.5 + 0.5 * std::cos(v * 2.2 + twist * 2.5), 6.0);
        const double hue = clamp01(r.hueOffset + x / 1.6 * 0.55 + 0.08 * v);
        const Vec3 tone = silk.at(hue);
        c = c + tone * (r.strength * (0.55 * body + 0.10 * halo));
        c = c + hex(0xF2F4FF) * (r.strength * 0.35 * body * sheen * (0.5 + 0.5 * twist * twist));
    }
    // Soft falloff at the edges.
    const double vx = x / 1.6 - 0.5, vy = y - 0.5;
    c = c * (1.0 - 0.45 * smoothstep(0.45, 1.0, std::sqrt(vx * vx + vy * vy * 1.4)));
    return c;
}

// A warm, bright haze: peach and rose light with a low sun.
Vec3 warmHaze(double x, double y)
{
    static const Ramp base{0xFFF4E6, 0xFFDCC0, 0xFFB8A0, 0xF38FA8, 0xC98BD0};
    const double drift = 0.06 * fbm(x * 1.2, y * 1.2, 3, 31);
    Vec3 c = base.at(clamp01(0.75 * y + 0.12 * x / 1.6 + drift));

    c = mix(c, hex(0xFFD9A0), 0.70 * glow(x, y, 1.18, 0.30, 0.45)); // the sun's haze
    c = c + hex(0xFFEBD2) * (0.30 * glow(x, y, 1.18, 0.30, 0.14));  // its bright core
    c = mix(c, hex(0xFF8C9E), 0.45 * glow(x, y, 0.15, 0.95, 0.55)); // rose, lower left
    c = mix(c, hex(0xFFB36B), 0.35 * glow(x, y, 0.55, 0.55, 0.35)); // apricot, centre
    c = mix(c, hex(0xBFA8FF), 0.30 * glow(x, y, 1.55, 1.05, 0.45)); // lilac, lower right
    // Long soft streaks of haze.
    const double streak = fbm(x * 0.7, y * 4.0, 4, 33);
    c = mix(c, hex(0xFFF1E2), 0.18 * smoothstep(0.0, 0.5, streak));
    return c;
}

// Granite ridges in layers of haze against a sunset sky.
Vec3 graniteSunset(double x, double y)
{
    static const Ramp sky{0x1E1238, 0x4A1F5E, 0x9B3A72, 0xE0606A, 0xFF9A55, 0xFFD27A};
    const double horizon = 0.66;
    Vec3 c = sky.at(std::pow(clamp01(y / horizon), 1.15));
    // The setting sun and its wide glow.
    const double sunX = 1.02, sunY = 0.50;
    c = c + hex(0xFFB46A) * (0.55 * glow(x, y * 1.6, sunX, sunY * 1.6, 0.55));
    c = c + hex(0xFFE9B0) * (0.9 * glow(x, y, sunX, sunY, 0.05));
    // Thin clouds catching the light.
    const double cloud = smoothstep(0.1, 0.55, fbm(x * 1.4, y * 7.0, 5, 41)) * smoothstep(0.15, 0.45, y)
                         * smoothstep(horizon, 0.35, y);
    c = mix(c, hex(0xFFB08A), 0.35 * cloud);

    // Ridges from far to near: each lower, darker and more textured.
    struct Ridge
    {
        double height, roughness, scale;
        uint32_t seed;
        uint32_t tone;
        double haze;
        uint32_t hazeTone;
    };
    const Ridge ridges[] = {
        {0.58, 0.06, 1.6, 51, 0x8A4E7E, 0.70, 0xF2A084},
        {0.66, 0.08, 1.9, 52, 0x5A2F62, 0.50, 0xC86E8C},
        {0.76, 0.10, 2.3, 53, 0x2E1B40, 0.30, 0x7A3F72},
        {0.88, 0.10, 2.8, 54, 0x15101E, 0.0, 0x15101E},
    };
    for (const Ridge &r : ridges) {
        // Sharp-crested ridge line: folded noise.
        const double n = fbm(x * r.scale, r.seed * 0.37, 5, r.seed);
        const double crest = r.height - r.roughness * (1.0 - std::abs(n) * 2.2) - 0.05 * n;
        const double edge = 1.5 / kHeight;
        const double inside = smoothstep(crest - edge, crest + edge, y);
        if (inside <= 0)
            continue;
        // Granite: light speckle and a faint rim where the sky light grazes.
        const double grain = fbm(x * 90.0, y * 90.0, 2, r.seed + 7);
        Vec3 rock = hex(r.tone) * (1.0 + 0.10 * grain);
        if (r.haze < 0.2) // the nearest ridge catches a thin line of light
            rock = rock + hex(0xFFB477) * (0.28 * std::exp(-std::max(0.0, y - crest) * 1400.0));
        // Haze of the depth, and a little sunset colour reflected from the sky.
        rock = mix(rock, hex(r.hazeTone), r.haze);
        rock = rock * (1.0 - 0.25 * smoothstep(crest, crest + 0.25, y));
        c = mix(c, rock, inside);
    }
    return c;
}

// Soft pastel colours flowing into one another.
Vec3 softSpectrum(double x, double y)
{
    struct Blob
    {
        double cx, cy, radius;
        uint32_t color;
    };
    const Blob blobs[] = {
        {0.10, 0.12, 0.55, 0xBDF7FF}, {0.75, 0.05, 0.50, 0xA8B4FF}, {1.45, 0.20, 0.55, 0xFFB7E8},
        {1.55, 0.95, 0.55, 0xFFF2A6}, {0.85, 0.75, 0.45, 0xFFD0C2}, {0.15, 0.95, 0.55, 0xB8F5D0},
        {0.55, 0.40, 0.35, 0xE6D8FF},
    };
    // Let the blobs' boundaries wander a little.
    const double wx = x + 0.12 * fbm(x * 1.1, y * 1.1, 3, 61);
    const double wy = y + 0.12 * fbm(x * 1.1 + 4.0, y * 1.1 + 2.0, 3, 62);
    Vec3 sum{};
    double weights = 0;
    for (const Blob &b : blobs) {
        const double w = glow(wx, wy, b.cx, b.cy, b.radius) + 1e-6;
        sum = sum + linearToOklab(hex(b.color)) * w;
        weights += w;
    }
    Vec3 lab = sum * (1.0 / weights);
    lab.g *= 1.35; // averaging greys the mix; give the colour back
    lab.b *= 1.35;
    Vec3 c = oklabToLinear(lab);
    // A gentle diagonal sheen.
    const double sheen = std::exp(-std::pow((x * 0.55 - y + 0.15) * 3.2, 2));
    c = mix(c, hex(0xFFFFFF), 0.22 * sheen);
    // A few large, faint glass discs for depth.
    struct Disc
    {
        double cx, cy, radius;
    };
    const Disc discs[] = {{1.22, 0.30, 0.42}, {0.30, 0.78, 0.30}, {0.78, 1.02, 0.22}};
    for (const Disc &d : discs) {
        const double r = std::sqrt((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy));
        const double inside = smoothstep(d.radius + 0.012, d.radius - 0.012, r);
        const double rim = std::exp(-std::pow((r - d.radius) / 0.01, 2));
        c = mix(c, hex(0xFFFFFF), 0.10 * inside + 0.12 * rim * (0.4 + 0.6 * smoothstep(d.cy + 0.2, d.cy - 0.3, y)));
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    struct Picture
    {
        const char *fileName;
        Shader shader;
    };
    const Picture pictures[] = {
        {"liquid-indigo", liquidIndigo}, {"aurora-silk", auroraSilk}, {"warm-haze", warmHaze},
        {"granite-sunset", graniteSunset}, {"soft-spectrum", softSpectrum},
    };
    uint32_t seed = 1;
    for (const Picture &picture : pictures) {
        const QImage image = paint(picture.shader, seed++);
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.fileName) + QStringLiteral(".png");
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
