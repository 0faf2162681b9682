// Dorvex, the round little creature of the picture window. Its body is shaded
// with colours 1..9, which every colour scheme makes a dark-to-light ramp of its
// own hue; outlines, eyes, mouth, antenna tips and the backdrop use the colours
// that stay the same in every scheme.
#include <cmath>

#include "art_pictures.h"

namespace art {
namespace {

constexpr uint8_t Black = 0, Red = 10, Teal = 11, Sky = 12, Orange = 13, Peach = 14, Cream = 15;

enum class Eyes { Open, Happy, Asleep };

// How one picture looks; slots 1..10 grow livelier step by step.
struct Pose {
  double eyeOpen;   // 0..1.2, part of the eye below the lid
  Eyes eyes;
  double smile;     // curve of the mouth
  double mouthOpen; // 0 = closed line
  double mouthWidth;
  double hop;       // pixels above the ground
  double stretch;   // vertical scale of the body (the width follows inversely)
  double armLeft, armRight;  // degrees from hanging straight down
  double brow;      // how high the brows sit (0 = none)
  double blush;     // share of the cheek painted
  double rays;      // reach of the sunburst (0 = none)
  double rayTurn;   // turn of the sunburst, in ray widths
  int sparkles;
  int confetti;
  double antennaSwing;  // degrees the antennae lean outwards
  double look;      // pupils: 0 straight, >0 up
};

const Pose Poses[12] = {
    {},
    // eyeOpen eyes smile open width hop stretch armL armR brow blush rays turn spk conf swing look
    {0.66, Eyes::Open, 0.15, 0.0, 7, 0, 1.00, 12, 12, 0.0, 0.0, 0, 0, 0, 0, 0, 0},
    {0.80, Eyes::Open, 0.35, 0.0, 8, 0, 1.00, 16, 16, 0.0, 0.2, 0, 0, 0, 0, 2, 0.1},
    {0.92, Eyes::Open, 0.60, 0.0, 9, 0, 1.01, 22, 22, 0.3, 0.35, 0, 0, 0, 0, 4, 0.2},
    {1.00, Eyes::Open, 0.80, 0.25, 10, 1, 1.02, 24, 70, 0.5, 0.45, 0, 0, 1, 0, 6, 0.3},
    {1.00, Eyes::Open, 0.95, 0.40, 11, 2, 1.03, 30, 115, 0.6, 0.5, 30, 0, 2, 0, 9, 0.4},
    {1.05, Eyes::Open, 1.00, 0.55, 11, 4, 1.04, 75, 130, 0.7, 0.55, 45, 0.25, 3, 0, 12, 0.5},
    {1.08, Eyes::Open, 1.00, 0.65, 12, 7, 1.05, 115, 140, 0.8, 0.6, 58, 0.5, 4, 4, 15, 0.6},
    {1.10, Eyes::Open, 1.00, 0.75, 12, 10, 1.06, 145, 150, 0.9, 0.65, 70, 0.75, 5, 8, 18, 0.7},
    {1.00, Eyes::Happy, 1.00, 0.95, 13, 11, 1.08, 135, 135, 1.0, 0.75, 90, 0, 6, 18, 24, 0.8},
    {1.15, Eyes::Open, 1.00, 0.85, 13, 1, 0.90, 105, 105, 1.0, 0.75, 90, 0.5, 6, 18, 6, 0.8},
    {0.0, Eyes::Asleep, 0.2, 0.25, 5, 0, 0.98, 10, 10, 0.0, 0.3, 0, 0, 0, 0, -4, 0},
};

// The light comes from the upper left, in front of the picture: its x and y,
// and its z towards the viewer.
const Vec Light = [] {
  double x = -0.45, y = -0.6, z = 0.66, l = std::sqrt(x * x + y * y + z * z);
  return Vec{x / l, y / l};
}();
const double LightZ = 0.66 / std::sqrt(0.45 * 0.45 + 0.6 * 0.6 + 0.66 * 0.66);

// Light on a ball of radii rx, ry around c, as 0..1.
double BallLight(Vec p, Vec c, double rx, double ry) {
  Vec n{(p.x - c.x) / rx, (p.y - c.y) / ry};
  double r2 = std::min(Dot(n, n), 1.0), nz = std::sqrt(1.0 - r2);
  double diffuse = std::max(0.0, Dot(n, Light) + nz * LightZ);
  double bounce = std::max(0.0, n.y * 0.8 + nz * 0.2) * 0.18;  // the cream floor reflects
  return std::clamp(0.94 * std::pow(diffuse, 0.85) + bounce, 0.0, 1.0);
}

Paint BallShade(Vec c, double rx, double ry, double lift = 0.0) {
  return [=](Vec p, int x, int y) { return Ramp(BallLight(p, c, rx, ry) + lift, 1, 9, x, y); };
}

void PaintBackdrop(Canvas& cv, const Pose& pose, Vec centre) {
  for (int y = 0; y < cv.h; ++y)
    for (int x = 0; x < cv.w; ++x) {
      Vec d = Vec{x + 0.5, y + 0.5} - centre;
      double r = Length(d);
      uint8_t c = Cream;
      if (pose.rays > 0) {
        double a = std::atan2(d.y, d.x) / (2 * Pi) * 14 + pose.rayTurn;
        bool ray = a - std::floor(a) < 0.5;
        double reach = std::clamp((pose.rays - r) / 22.0, 0.0, 1.0);
        if (ray) c = Mix(Cream, Peach, reach, x, y);
      }
      cv.Set(x, y, c);
    }
}

void PaintShadow(Canvas& cv, double hop) {
  double rx = 30 - hop * 0.7, ry = 4.5 - hop * 0.08;
  Draw(cv, [=](Vec p) { return Ellipse(p, {60, 110}, rx, ry); }, 0, Peach, [=](Vec p, int x, int y) {
    double k = 1 - Length({(p.x - 60) / rx, (p.y - 110) / ry});
    return Mix(Peach, Orange, k * 1.4 - hop * 0.03, x, y);
  });
}

// A four-pointed twinkle.
void PaintSparkle(Canvas& cv, Vec c, double size, uint8_t colour) {
  Draw(cv, [=](Vec p) {
    double ax = std::fabs(p.x - c.x), ay = std::fabs(p.y - c.y);
    return (std::sqrt(ax) + std::sqrt(ay) - std::sqrt(size)) * 2.0;
  }, 0, colour, Solid(colour));
  cv.Set(static_cast<int>(c.x), static_cast<int>(c.y), Cream);
}

void PaintSparkles(Canvas& cv, const Pose& pose, int slot) {
  static const Vec spots[6] = {{16, 22}, {103, 30}, {12, 62}, {108, 70}, {28, 10}, {94, 8}};
  static const uint8_t colours[6] = {Orange, Sky, Sky, Orange, Red, Sky};
  for (int i = 0; i < pose.sparkles; ++i) {
    double size = 3.5 + 1.2 * ((i + slot) % 3) + pose.sparkles * 0.35;
    PaintSparkle(cv, spots[i], size, colours[i]);
  }
}

void PaintConfetti(Canvas& cv, const Pose& pose, int slot, bool front) {
  Scatter s(77);
  static const uint8_t colours[5] = {Red, Sky, Orange, Teal, Peach};
  for (int i = 0; i < pose.confetti; ++i) {
    Vec at{s.Range(4, 116), s.Range(4, 96)};
    double turn = s.Range(0, Pi), fall = s.Range(3, 7);
    uint8_t colour = colours[s.Next() % 5];
    bool inFront = i % 4 == 0;
    if (inFront != front) continue;
    if (slot == 10) at.y += fall, turn += 1.1;  // the second frame: everything has fallen a little
    if (!front && std::fabs(at.x - 60) < 30 && at.y > 30) continue;  // hidden behind the body
    Vec a = at + Polar(turn, 2.6), b = at - Polar(turn, 2.6);
    Draw(cv, [=](Vec p) { return Capsule(p, a, b, 1.3); }, 0, colour, Solid(colour));
  }
}

struct Body {
  Vec c;
  double rx, ry;
};

void PaintArm(Canvas& cv, const Body& b, double degrees, int side) {
  Vec shoulder{b.c.x + side * b.rx * 0.78, b.c.y + b.ry * 0.12};
  double a = degrees * Pi / 180;
  Vec hand = shoulder + Vec{side * std::sin(a), std::cos(a)} * 24;
  Vec elbow = shoulder + Vec{side * std::sin(a * 0.8), std::cos(a * 0.8)} * 12;
  auto arm = [=](Vec p) {
    return Union(Union(Capsule(p, shoulder, elbow, 4.6), Capsule(p, elbow, hand, 4.3)),
                 Circle(p, hand, 6.2));
  };
  Draw(cv, arm, 1.6, Black, BallShade(hand, 12, 12, 0.1));
}

void PaintFeet(Canvas& cv, const Body& b, double hop) {
  for (int side : {-1, 1}) {
    Vec c{b.c.x + side * 14, 104 - hop};
    Draw(cv, [=](Vec p) { return Ellipse(p, c, 10.5, 6); }, 1.6, Black, BallShade(c + Vec{0, -4}, 14, 10, -0.05));
  }
}

void PaintAntennae(Canvas& cv, const Body& b, double swing) {
  for (int side : {-1, 1}) {
    Vec root{b.c.x + side * 10, b.c.y - b.ry + 4};
    double a = (14 + swing) * Pi / 180;
    Vec tip = root + Vec{side * std::sin(a), -std::cos(a)} * 19;
    Vec mid = root + Vec{side * std::sin(a * 0.5), -std::cos(a * 0.5)} * 10;
    Draw(cv, [=](Vec p) { return Union(Capsule(p, root, mid, 1.7), Capsule(p, mid, tip, 1.7)); }, 0,
         Black, Solid(Black));
    Draw(cv, [=](Vec p) { return Circle(p, tip, 5.2); }, 1.5, Black, [=](Vec p, int, int) {
      Vec d = p - (tip + Vec{-1.6, -1.8});
      return Length(d) < 1.6 ? Cream : Length(p - tip + Vec{1, 1}) < 3.4 ? Red : Orange;
    });
  }
}

// The body, with the glossy streak of a toy ball along its upper left rim.
void PaintBody(Canvas& cv, const Body& b) {
  Draw(cv, [=](Vec p) { return Ellipse(p, b.c, b.rx, b.ry); }, 2.0, Black, [=](Vec p, int x, int y) {
    Vec n{(p.x - b.c.x) / b.rx, (p.y - b.c.y) / b.ry};
    double r = Length(n), a = std::atan2(n.y, n.x) * 180 / Pi;
    double along = 1 - std::fabs(a + 128) / 26;  // peaks at the upper left
    if (along > 0 && std::fabs(r - 0.8) < 0.055 * along + 0.01) return Cream;
    return Ramp(BallLight(p, b.c, b.rx, b.ry), 1, 9, x, y);
  });
}

void PaintCheeks(Canvas& cv, const Body& b, double blush) {
  if (blush <= 0) return;
  for (int side : {-1, 1}) {
    Vec c{b.c.x + side * b.rx * 0.62, b.c.y + b.ry * 0.18};
    for (int y = 0; y < cv.h; ++y)
      for (int x = 0; x < cv.w; ++x) {
        double k = 1 - Length({(x + 0.5 - c.x) / 6.5, (y + 0.5 - c.y) / 3.8});
        if (k > 0 && cv.Get(x, y) >= 1 && cv.Get(x, y) <= 9)
          cv.Set(x, y, Mix(cv.Get(x, y), Orange, blush * std::min(1.0, k * 2.2), x, y));
      }
  }
}

void PaintEye(Canvas& cv, const Body& b, Vec c, const Pose& pose, int side) {
  double rx = 8.2, ry = 10.5;
  if (pose.eyes != Eyes::Open) {
    // Closed eyes: a bow, bent up when laughing and down when asleep.
    double bend = pose.eyes == Eyes::Happy ? -5.5 : 3.5;
    std::vector<Vec> pts;
    for (int i = 0; i <= 12; ++i) {
      double t = i / 6.0 - 1;
      pts.push_back({c.x + t * 7, c.y + 2 + bend * (1 - t * t)});
    }
    Draw(cv, [=](Vec p) { return Polyline(p, pts, 1.6); }, 0, Black, Solid(Black));
    return;
  }
  double open = std::min(pose.eyeOpen, 1.0);
  double grow = pose.eyeOpen > 1 ? pose.eyeOpen : 1.0;
  rx *= grow, ry *= grow;
  double lid = c.y - ry + 2 * ry * (1 - open);
  Vec pupil = c + Vec{side * -0.6, 1.5 - pose.look * 3.5};
  // The eyeball and the lid that covers its top while the eye is half shut.
  Draw(cv, [=](Vec p) { return Ellipse(p, c, rx, ry); }, 1.7, Black, [=](Vec p, int x, int y) {
    if (p.y < lid) return Ramp(BallLight(p, b.c, b.rx, b.ry) - 0.1, 1, 9, x, y);
    if (p.y < lid + 1.6 && open < 1) return Black;
    double r = Length(p - pupil);
    if (Length(p - (pupil + Vec{-2.2, -2.6})) < 1.9) return Cream;
    if (r < 3.4) return Black;
    if (r < 6.0) return Length(p - pupil + Vec{0, 2}) < 4.5 ? Sky : Teal;
    return p.y > c.y + ry * 0.55 ? Mix(Cream, Peach, 0.5, x, y) : Cream;
  });
}

void PaintBrows(Canvas& cv, Vec eyeL, Vec eyeR, const Pose& pose) {
  if (pose.brow <= 0) return;
  for (int side : {-1, 1}) {
    Vec e = side < 0 ? eyeL : eyeR;
    double lift = 13 + pose.brow * 3.5;
    std::vector<Vec> pts;
    for (int i = 0; i <= 8; ++i) {
      double t = i / 4.0 - 1;
      pts.push_back({e.x + t * 5.5, e.y - lift + 2.2 * t * t - side * t * 0.8});
    }
    Draw(cv, [=](Vec p) { return Polyline(p, pts, 1.3); }, 0, Black, Solid(Black));
  }
}

void PaintMouth(Canvas& cv, Vec m, const Pose& pose) {
  double w = pose.mouthWidth, lift = pose.smile * 5.5;
  auto top = [=](double dx) { return m.y - lift * (dx / w) * (dx / w); };
  if (pose.mouthOpen <= 0) {
    std::vector<Vec> pts;
    for (int i = 0; i <= 12; ++i) {
      double dx = (i / 6.0 - 1) * w;
      pts.push_back({m.x + dx, top(dx)});
    }
    Draw(cv, [=](Vec p) { return Polyline(p, pts, 1.4); }, 0, Black, Solid(Black));
    return;
  }
  double depth = 3 + pose.mouthOpen * 12;
  auto bottom = [=](double dx) {
    double u = 1 - (dx / w) * (dx / w);
    return top(dx) + depth * std::pow(std::max(u, 0.0), 0.6);
  };
  bool teeth = pose.mouthOpen >= 0.5;
  DrawRegion(cv, [=](Vec p) {
    double dx = p.x - m.x;
    return std::fabs(dx) < w && p.y > top(dx) - 1.2 && p.y < bottom(dx) + 1.2;
  }, 1, Black, [=](Vec p, int, int) {
    double dx = p.x - m.x;
    if (teeth && p.y < top(dx) + 3.6 && std::fabs(dx) < w * 0.72) return Cream;
    Vec tongue{m.x + w * 0.12, bottom(0) - depth * 0.15};
    if (Length({(p.x - tongue.x) / (w * 0.55), (p.y - tongue.y) / (depth * 0.45)}) < 1)
      return Red;
    return Black;
  });
}

// The sleeper's "z z Z".
void PaintSnore(Canvas& cv) {
  struct Zed { Vec at; double size; };
  for (Zed z : {Zed{{86, 30}, 5}, Zed{{97, 18}, 7}, Zed{{109, 4}, 9}}) {
    double s = z.size;
    std::vector<Vec> pts = {{z.at.x - s / 2, z.at.y}, {z.at.x + s / 2, z.at.y},
                            {z.at.x - s / 2, z.at.y + s}, {z.at.x + s / 2, z.at.y + s}};
    Draw(cv, [=](Vec p) { return Polyline(p, pts, 1.4); }, 0, Teal, Solid(Teal));
  }
}

}  // namespace

Canvas PaintMascot(int slot) {
  const Pose& pose = Poses[slot];
  Canvas cv(MascotSize, MascotSize, Cream);
  // Stretched up in the air, squashed on landing; the width gives way in turn.
  Body b{{60, 0}, 33 / std::sqrt(pose.stretch), 31 * pose.stretch};
  b.c.y = 101 - pose.hop - b.ry;

  PaintBackdrop(cv, pose, {60, 64 - pose.hop * 0.5});
  PaintSparkles(cv, pose, slot);
  PaintConfetti(cv, pose, slot, false);
  PaintShadow(cv, pose.hop);
  PaintArm(cv, b, pose.armLeft, -1);
  PaintArm(cv, b, pose.armRight, 1);
  PaintAntennae(cv, b, pose.antennaSwing);
  PaintFeet(cv, b, pose.hop);
  PaintBody(cv, b);
  PaintCheeks(cv, b, pose.blush);
  Vec eyeL{b.c.x - 12.5, b.c.y - b.ry * 0.3}, eyeR{b.c.x + 12.5, b.c.y - b.ry * 0.3};
  PaintEye(cv, b, eyeL, pose, -1);
  PaintEye(cv, b, eyeR, pose, 1);
  PaintBrows(cv, eyeL, eyeR, pose);
  PaintMouth(cv, {b.c.x, b.c.y + b.ry * 0.3}, pose);
  PaintConfetti(cv, pose, slot, true);
  if (slot == 11) PaintSnore(cv);
  return cv;
}

}  // namespace art
