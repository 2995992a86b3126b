// Linearised Bradford chromatic adaptation, and the 3 x 3 algebra around it.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// Row-major; applied to a tristimulus value as a column vector.
struct Matrix3 {
    double m[3][3];
};

Matrix3 MultiplyMatrix3(const Matrix3& left, const Matrix3& right);
Matrix3 BradfordAdaptationMatrix(const XYZ& sourceWhite, const XYZ& destinationWhite);
XYZ ApplyMatrix3(const Matrix3& matrix, const XYZ& value);

double DeterminantMatrix3(const Matrix3& matrix);
// The inverse by cofactors over the determinant; false, with *inverse
// untouched, when the determinant is below minDeterminant in magnitude (or
// not finite) or an entry of the inverse is not finite.
bool InvertMatrix3(const Matrix3& matrix, double minDeterminant, Matrix3* inverse);

}  // namespace ambrel
