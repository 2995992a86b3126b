// Linearised Bradford chromatic adaptation.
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

}  // namespace ambrel
