// Luften bremser med en kraft, der vokser med farten i anden.
A := -G + K / M * V * V
Y, V := RK4(V, A, T)
T := T + DT
