// The platform's accelerated maths framework, as far as the filters use it.
//
// Failures. The platform's entry points return nothing and report nothing;
// this stand-in reports misuse and lack of memory by throwing instead of
// computing garbage:
//  - every FFT (fft2d_zrip, fft2d_zript, fft2d_zropt, fft2d_zipt,
//    fft2d_zopt, fft_zropt) throws std::invalid_argument for a null setup, a
//    length above the setup's, or a direction other than +1 or -1; the real
//    FFTs also for fewer than 2 samples (1-D) or fewer than 2 columns or rows
//    (2-D);
//  - every FFT throws std::bad_alloc when FFTW cannot make its plan or the
//    stand-in its scratch memory. FFTW itself ends the process when it cannot
//    allocate: a transform's plan is made on its first call, after the room
//    its planner may take is made sure of, and running a plan allocates
//    nothing (but for complex transforms of one row of 2^19 points or more).
//    That room can be taken by another thread before the planner
//    uses it, so code that runs transforms on several threads runs each kind
//    and size once on one thread before the others start;
//  - create_fftsetup answers a null setup when out of memory and never throws;
//    destroy_fftsetup, the conversions (ctoz, ztoc), the element-wise vector
//    operations (vadd, vsub, vDSP_*) and vForce (vv*) never throw.
#pragma once

#include "vDSP.h"
#include "vForce.h"
