// Luften bremser med en kraft, der vokser
// med farten i anden. Accelerationen st†r
// inde i RK4, s† den regnes i hvert delskridt.
Y, V := RK4(V, -G + K / M * V * V, T)
A := -G + K / M * V * V
T := T + DT
