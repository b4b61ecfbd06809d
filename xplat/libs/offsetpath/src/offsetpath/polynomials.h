#pragma once
// Numeric building blocks of the offset filter: one coordinate of a Bezier curve in Bernstein form, power-form
// polynomials, a guarded root finder and a zero-crossing search, and the forward-difference stepping of an
// integer cubic. Nothing allocates. Failures throw TGMGeometryFailure.

namespace offsetpath {

struct Bez {
    int degree = 0;             // 0 to 3
    double coef[4] = {0, 0, 0, 0};  // control values; entries above the degree are 0
};

struct Polynomial {
    int degree = 0;
    double coef[7] = {0, 0, 0, 0, 0, 0, 0};  // coef[i] multiplies t^i
};

// Power form.
void PolyDerivative(const Polynomial* in, Polynomial* out);
// Inline: the offset filter evaluates its small polynomials in every inner loop.
inline double EvalPoly(const Polynomial* p, double t) {
    if (t == 0) return p->coef[0];
    if (t == 1) {
        double sum = 0;
        for (int i = 0; i <= p->degree; ++i) sum += p->coef[i];
        return sum;
    }
    double v = p->coef[p->degree];
    for (int i = p->degree - 1; i >= 0; --i) v = v * t + p->coef[i];
    return v;
}
double PolySize(const Polynomial* p);  // sum of the absolute coefficients
void AddPoly(const Polynomial* a, const Polynomial* b, Polynomial* out);
void ScalePoly(const Polynomial* in, double s, Polynomial* out);
void AddScaledPoly(const Polynomial* a, const Polynomial* b, double s, Polynomial* out);  // a + s b
void MulPoly(const Polynomial* a, const Polynomial* b, Polynomial* out);  // degree at most 5
double UpperAbsBound(const Polynomial* p, double lo, double hi);

// Bernstein form.
void BezDerivative(const Bez* in, Bez* out);
double EvalBez(const Bez* b, double t);
double BezSize(const Bez* b);  // largest absolute control value
void BezToPoly(const Bez* b, Polynomial* out);
void SubdivideBez(const Bez* in, Bez* left, Bez* right, double t);
void ReparameterizeBez(const Bez* in, double t0, double t1, Bez* out);

// Root finding. ok is cleared only when f has the same sign at both ends (no bracket); callers set it first.
using RealFunction = double (*)(double);
double RootFinder(RealFunction f, RealFunction df, double a, double b, double ftol, double xtol, bool* ok);
double PolyRootFinder2(const Polynomial* p, double a, double b, double tol, bool* ok);
// Parameters in [lo, hi] where p changes sign, increasing; returns their number. With ends, values within
// tol of zero at the ends of the monotone pieces count as crossings too.
int PolynomialZeroCrossings(const Polynomial* p, double lo, double hi, double tol, bool ends, double* out);

// Forward differencing of an integer cubic.
struct CBezCubicCrv {
    int x0, y0, x1, y1, x2, y2, x3, y3;
};

void BezierToFDBasis(const int* p, int n, double* out);

class CFDCubicCrv {
public:
    CFDCubicCrv(const CBezCubicCrv& curve, int n);
    // For count steps: the length of the step vector, then advance.
    void GenerateVecLengths(int count, double* out);
    const double* state() const { return state_; }

private:
    double state_[8];  // x: value, first, second, third differences; then y
};

}  // namespace offsetpath
