// Points and rectangles in cells. A rectangle's top-left corner is inside it, its bottom-right
// corner just outside (right and bottom edges exclusive).
#pragma once

struct TPoint {
  int x = 0, y = 0;
  TPoint& operator+=(const TPoint& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  TPoint& operator-=(const TPoint& p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
  friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  TPoint a, b;

  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

  TRect& Move(int dx, int dy) {
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    return *this;
  }
  TRect& Grow(int dx, int dy) {
    a.x -= dx;
    a.y -= dy;
    b.x += dx;
    b.y += dy;
    return *this;
  }
  bool Contains(const TPoint& p) const {
    return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};
