// Optimal-superposition RMSD of two lists of 3-D points (Kabsch: centre
// both lists, diagonalise R R^T of the correlation matrix R with cyclic
// Jacobi rotations, read the residual off the eigenvalues with a handedness
// correction so that a mirror image is never superposed by reflection).
//
// The routines keep their intermediate matrices in the process-wide work
// variables of namespace rmsd_work, overwritten by every call; nothing
// allocates, so the per-window fragment matching and the pairwise decoy
// matrix can call them millions of times.
#pragma once

#include <string>
#include <vector>

#include "records.h"

namespace rmsd_work {
extern double ref_com[3];             // centre of the reference list
extern double mov_com[3];             // centre of the moving list
extern double mov_to_ref[3];          // ref_com - mov_com
extern double U[3][3];                // optimal rotation: centred mov ~ centred ref (row vector) * U
extern double Rt[3][3];               // transpose of the correlation matrix
extern double RtR[3][3];              // the diagonalised matrix (upper triangle destroyed)
extern double right_eigenvec[3][3];   // eigenvectors of RtR as rows, largest eigenvalue first
extern double left_eigenvec[3][3];    // the matching vectors of the other side
extern double eigenval[3];            // eigenvalues of RtR, largest first
extern double v[3];                   // cross product of the handedness test
extern double vec[3][3];              // eigenvectors from jacobi3, as columns
}  // namespace rmsd_work

// Value a caller presets before RMSD: it stays when nothing can be compared
// or the diagonalisation fails.
constexpr double kNoRMSD = 10000.0;

// RMSD of `mov` onto `ref`, n points each (arrays of n pointers to x, y, z).
// Both lists are centred in place.  n <= 0 stores kNoRMSD; a failed
// diagonalisation prints its two messages and leaves *result untouched.
void RMSD(double** ref, double** mov, int n, double* result);

// The same value from flat x, y, z arrays (3 * n doubles each), which are
// left as they are: for callers that compare one stored list with many.
void superposedRMSD(const double* ref, const double* mov, int n, double* result);

// Like RMSD, and also the deviation of moving point `index` from reference
// point `index` carried over by U (both centred); the deviation is left
// untouched when n <= 0, the index is outside 0..n-1 or the diagonalisation
// fails.
void RMSDPoint(double** ref, double** mov, int n, double* rmsd, int index, double* deviation);

void calculate_rotation_rmsd(double** ref, double** mov, int n, double* movCom, double* movToRef,
                             double rotation[3][3], double* rmsd);
void calculate_rotation_rmsdPoint(double** ref, double** mov, int n, double* movCom, double* movToRef,
                                  double rotation[3][3], double* rmsd, int index, double* deviation);
// Centres both lists in place and returns the correlation matrix and E0.
void setup_rotation(double** ref, double** mov, int n, double* movCom, double* movToRef, double R[3][3],
                    double* E0);
// 1 with the rotation and *residual set; 0 (residual untouched) when the
// diagonalisation fails.
int calculate_rotation_matrix(double R[3][3], double rotation[3][3], double E0, double* residual);
int diagonalize_symmetric(double m[3][3], double eigenVec[3][3], double* eigenVal);
int jacobi3(double a[3][3], double* d, double vectors[3][3], int* nrot);
double dot(const double* a, const double* b);
void normalize(double* a);
