// Inverses of the float matrices. Each answers whether it wrote out; on false out keeps
// what it held. out may be the input matrix: every function reads its input (or a copy)
// completely before it writes. The 4 × 4 forms take row vectors: translation in row 3,
// column 3 equal to (0, 0, 0, 1).
#pragma once

#include "KRMatrix.h"

// By the adjugate; false when the determinant is exactly 0.
bool KRInverse22(const TKRMatrix22f& m, TKRMatrix22f& out);
bool KRInverse33(const TKRMatrix33f& m, TKRMatrix33f& out);
// Gauss-Jordan elimination with partial pivoting; false at the first pivot that is
// exactly 0 after the row exchange.
bool KRInverse33GaussJordan(const TKRMatrix33f& m, TKRMatrix33f& out);
bool KRInverse44GaussJordan(const TKRMatrix44f& m, TKRMatrix44f& out);
// For a rotation with a translation; always true and exact only when the linear part
// is orthonormal.
bool KRInverseRigid44(const TKRMatrix44f& m, TKRMatrix44f& out);
// For a rotation times one uniform scale, with a translation; false when row 0's linear
// part has no positive squared length.
bool KRInverseSimilarity44(const TKRMatrix44f& m, TKRMatrix44f& out);
