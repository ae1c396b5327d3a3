// Tyngdekraftens del langs banen tr‘kker loddet mod bunden.
VINKEL, OMEGA := RK4(OMEGA, -G / L * SIN(VINKEL), T)
X := L * SIN(VINKEL)
Y := -L * COS(VINKEL)
T := T + DT
