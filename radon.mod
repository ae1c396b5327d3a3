// Hvert d›gn henfalder br›kdelen LAMBDA af de kerner, der er tilbage.
N := RK4(-LAMBDA * N, T)
AKTIVITET := LAMBDA * N
T := T + DT
