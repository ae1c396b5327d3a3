// Fjederkraften tr‘kker loddet tilbage, d‘mpningen bremser det.
X, V := RK4(V, -(K * X + B * V) / M, T)
T := T + DT
