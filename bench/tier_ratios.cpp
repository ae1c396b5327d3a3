// The engine's step on four models beside native C++ doing the same work
// in doubles, beside the 6-byte floor (native C++ with the Real6 type
// making the engine's operations in the engine's order: the same numbers
// bit for bit), and beside that floor with every result stored and read
// back, as an interpreter that keeps its values in slots must. Timed
// without a benchmark library, so that the same source runs in the browser
// build under Node. The four take turns, seven rounds, and the fastest
// round of each counts. Prints nanoseconds per step and the ratios, one
// model a line. Arguments: the steps a round (200000), and the start of
// one model's name to time it alone.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <cmath>

#include "model_texts.h"
#include "engine/model_run.h"
#include "platform/real6.h"

namespace {

using namespace vimra;
using platform::Real6;

// Keeps a computed value alive without a benchmark library.
volatile double sink;

template <class Body>
double Nanoseconds(int steps, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) body();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / steps;
}

// The number types alike: seen as a double, halved exactly, and (Num,
// below) made from one.
double AsDouble(double x) { return x; }
double AsDouble(Real6 x) { return x.ToDouble(); }
double Half(double x) { return x * 0.5; }
Real6 Half(Real6 x) { return platform::ScaleExact(x, 0.5); }

// A Real6 whose every result goes to memory and is read back before it is
// used: what a step costs an interpreter over slots, however few its
// dispatches. The fence keeps the compiler from passing the value on in a
// register.
Real6 passed;
[[gnu::always_inline]] inline Real6 ThroughMemory(Real6 x) {
  passed = x;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return passed;
}
struct Slotted {
  Real6 v;
  friend Slotted operator+(Slotted a, Slotted b) { return {ThroughMemory(a.v + b.v)}; }
  friend Slotted operator-(Slotted a, Slotted b) { return {ThroughMemory(a.v - b.v)}; }
  friend Slotted operator*(Slotted a, Slotted b) { return {ThroughMemory(a.v * b.v)}; }
  friend Slotted operator/(Slotted a, Slotted b) { return {ThroughMemory(a.v / b.v)}; }
  friend Slotted operator-(Slotted a) { return {ThroughMemory(-a.v)}; }
  friend bool operator>(Slotted a, Slotted b) { return a.v > b.v; }
};
double AsDouble(Slotted x) { return x.v.ToDouble(); }
Slotted Half(Slotted x) { return {ThroughMemory(platform::ScaleExact(x.v, 0.5))}; }

template <class R>
R Num(double x) {
  if constexpr (std::is_same_v<R, double>) return x;
  else if constexpr (std::is_same_v<R, Slotted>) return {Real6::FromDouble(x)};
  else return Real6::FromDouble(x);
}

// One RK4 step as the checking evaluator makes it, for values of type R
// (double, Real6 or Slotted) and rates f(y, k) of n variables.
template <class R, std::size_t n, class Rates>
void Rk4(std::array<R, n>& y, R& t, R h, Rates f) {
  std::array<R, n> y0 = y, k1, k2, k3, r;
  const R t0 = t;
  const R half = Half(h);
  auto scaled = [&](std::array<R, n>& into) {
    f(y, r);
    for (std::size_t i = 0; i < n; ++i) into[i] = h * r[i];
  };
  scaled(k1);
  for (std::size_t i = 0; i < n; ++i) y[i] = y0[i] + Half(k1[i]);
  t = t0 + half;
  scaled(k2);
  for (std::size_t i = 0; i < n; ++i) y[i] = y0[i] + Half(k2[i]);
  scaled(k3);
  for (std::size_t i = 0; i < n; ++i) y[i] = y0[i] + k3[i];
  t = t0 + h;
  f(y, r);
  const R share = h / Num<R>(6);
  for (std::size_t i = 0; i < n; ++i) y[i] = y0[i] + (((r[i] * share + k3[i] / Num<R>(3)) + k2[i] / Num<R>(3)) + k1[i] / Num<R>(6));
  t = t0;
}

struct Model {
  const char* name;
  std::string values, model;
  double (*native)(int steps);
  double (*floor)(int steps);
  double (*slotted)(int steps);
};

template <class R>
double Oscillator(int steps, bool withIf) {
  const R m = Num<R>(0.5), k = Num<R>(20), b = Num<R>(0.4), h = Num<R>(0.001);
  std::array<R, 2> y{Num<R>(0.1), Num<R>(0)};
  R t = Num<R>(0), a = t, s = t;
  auto rates = [&](const std::array<R, 2>& at, std::array<R, 2>& r) {
    r[0] = at[1];
    r[1] = -(k * at[0] + b * at[1]) / m;
  };
  const double ns = Nanoseconds(steps, [&] {
    a = -(k * y[0] + b * y[1]) / m;
    if (withIf) s = a > Num<R>(0) ? Num<R>(1) : Num<R>(-1);
    Rk4(y, t, h, rates);
    t = t + h;
    sink = AsDouble(a) + AsDouble(s);
  });
  sink = AsDouble(y[0]);
  return ns;
}

template <class R>
double Chain(int steps) {
  const R h = Num<R>(0.001);
  std::array<R, 32> y{};
  y[0] = Num<R>(1);
  R t = Num<R>(0);
  auto rates = [&](const std::array<R, 32>& at, std::array<R, 32>& r) {
    for (std::size_t i = 0; i < 32; ++i) r[i] = at[i > 0 ? i - 1 : 31] - at[i];
  };
  const double ns = Nanoseconds(steps, [&] {
    Rk4(y, t, h, rates);
    t = t + h;
    sink = AsDouble(y[31]);
  });
  return ns;
}

template <class R>
R Sine(R x);
template <>
double Sine(double x) { return std::sin(x); }
template <>
Real6 Sine(Real6 x) { return platform::Sin(x); }
template <>
Slotted Sine(Slotted x) { return {ThroughMemory(platform::Sin(x.v))}; }

template <class R>
double Pendulum(int steps) {
  const R g = Num<R>(9.82), l = Num<R>(1), h = Num<R>(0.001);
  std::array<R, 2> y{Num<R>(1), Num<R>(0)};
  R t = Num<R>(0);
  auto rates = [&](const std::array<R, 2>& at, std::array<R, 2>& r) {
    r[0] = at[1];
    r[1] = -g / l * Sine(at[0]);
  };
  return Nanoseconds(steps, [&] {
    Rk4(y, t, h, rates);
    t = t + h;
    sink = AsDouble(y[0]);
  });
}

double EngineStep(const Model& model, int steps) {
  static engine::ModelRun run;
  const std::string values = bench::AsText(model.values);
  const std::string text = bench::AsText(model.model);
  if (!engine::CompileModel(run, values, text).usable) {
    std::fprintf(stderr, "%s does not compile\n", model.name);
    std::exit(1);
  }
  engine::ErrorCode err = 0;
  engine::Step(run, true, err);
  for (int i = 0; i < 200; ++i) engine::Step(run, false, err);
  return Nanoseconds(steps, [&] { engine::Step(run, false, err); });
}

std::string ChainText() {
  std::string targets, rates;
  for (int i = 1; i <= 32; ++i) {
    targets += i > 1 ? ", Y" : "Y";
    targets += std::to_string(i);
    rates += 'Y';
    rates += std::to_string(i > 1 ? i - 1 : 32);
    rates += " - Y";
    rates += std::to_string(i);
    rates += ", ";
  }
  return targets + " := RK4(" + rates + "T)\nT := T + DT";
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 200'000;
  const std::string oscillatorValues(bench::OscillatorValues);
  const std::string oscillator(bench::OscillatorModel);
  const Model models[] = {
      {"oscillator", oscillatorValues, oscillator, [](int s) { return Oscillator<double>(s, false); },
       [](int s) { return Oscillator<Real6>(s, false); }, [](int s) { return Oscillator<Slotted>(s, false); }},
      {"32 equations", "Y1 := 1\nT := 0\nDT := 0.001", ChainText(), Chain<double>, Chain<Real6>, Chain<Slotted>},
      {"oscillator with IF", oscillatorValues + "\nS := 0",
       "A := -(K * X + B * V) / M\nIF A > 0 THEN\nS := 1\nELSE\nS := -1\nENDIF\nX, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT",
       [](int s) { return Oscillator<double>(s, true); }, [](int s) { return Oscillator<Real6>(s, true); },
       [](int s) { return Oscillator<Slotted>(s, true); }},
      {"pendulum", "G := 9.82\nL := 1\nX := 1\nV := 0\nT := 0\nDT := 0.001",
       "X, V := RK4(V, -G / L * SIN(X), T)\nT := T + DT", Pendulum<double>, Pendulum<Real6>, Pendulum<Slotted>},
  };
  std::printf("%-20s %10s %10s %10s %10s %10s %10s %10s\n", "model", "engine ns", "native ns", "floor ns", "slots ns",
              "/native", "/floor", "/slots");
  for (const Model& model : models) {
    // A second argument picks one model by the start of its name.
    if (argc > 2 && std::string_view(model.name).substr(0, std::string_view(argv[2]).size()) != argv[2]) continue;
    double engine = 1e300, native = 1e300, floor = 1e300, slotted = 1e300;
    for (int round = 0; round < 7; ++round) {
      engine = std::min(engine, EngineStep(model, steps));
      native = std::min(native, model.native(steps));
      floor = std::min(floor, model.floor(steps));
      slotted = std::min(slotted, model.slotted(steps));
    }
    std::printf("%-20s %10.1f %10.1f %10.1f %10.1f %9.2fx %9.2fx %9.2fx\n", model.name, engine, native, floor, slotted,
                engine / native, engine / floor, engine / slotted);
  }
  return 0;
}
