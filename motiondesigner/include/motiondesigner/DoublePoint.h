#pragma once
// A point in world coordinates (the controllers' position units), x to the
// right and y upwards.

namespace motiondesigner {

struct CDoublePoint {
  double x = 0.0;
  double y = 0.0;

  constexpr CDoublePoint() = default;
  constexpr CDoublePoint(double px, double py) : x(px), y(py) {}
  constexpr CDoublePoint(int px, int py) : x(px), y(py) {}

  constexpr CDoublePoint operator+(CDoublePoint other) const { return {x + other.x, y + other.y}; }
  constexpr CDoublePoint operator-(CDoublePoint other) const { return {x - other.x, y - other.y}; }
  constexpr CDoublePoint operator*(double factor) const { return {x * factor, y * factor}; }
  // Exact comparison; a NaN component counts as different.
  constexpr bool operator!=(CDoublePoint other) const { return !(x == other.x) || !(y == other.y); }
  constexpr bool operator==(CDoublePoint other) const { return !(*this != other); }
};

}  // namespace motiondesigner
